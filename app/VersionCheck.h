#pragma once

#include <QObject>

class QNetworkAccessManager;

// Asks the content service which player versions it still supports, once per start, and says what the user
// should see. A failed request says nothing: the check is a courtesy, never in the way.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    explicit VersionCheck(QNetworkAccessManager& network, QObject* parent = nullptr);

    void Start();

signals:
    // Once the answer is in, as Service::VersionNotice: 0 nothing to say (also when the request failed), 1 a
    // newer version exists, 550 this one is no longer supported.
    void Notice(int code);

private:
    QNetworkAccessManager& network;
};
