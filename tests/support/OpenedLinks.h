#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives what the desktop would be asked to open, for as long as it exists.
class OpenedLinks : public QObject
{
    Q_OBJECT
public:
    OpenedLinks();
    ~OpenedLinks() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};
