#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class BButton;
class QHBoxLayout;
class QLabel;
class SDownloads;
class WLoad;

// One queued file of the download list: its name, its percentage, and while it is fetched a spinner, after
// a failure an error icon that says why.
class WDownload : public QWidget
{
    Q_OBJECT
public:
    WDownload(SDownloads* page, qint64 id, const QByteArray& lid, const QByteArray& cid,
              const QByteArray& mid, int low, qint64 size, const QString& name);

    void Busy(bool busy);
    // code > 0: failed with that code, shown by the error icon; -1 interrupted; 0 no error.
    void Error(int code, int detail);
    // The percentage shown for fraction, rounded toward zero.
    void Progress(double fraction);

    const qint64 id;
    const qint64 size;
    const int low;
    int state = 0;
    const QByteArray lid;
    const QByteArray cid;
    const QByteArray mid;

    QLabel* Status() const { return status; }
    QLabel* ErrorIcon() const { return errorIcon; }
    WLoad* Spinner() const { return spinner; }
    BButton* DeleteButton() const { return deleteButton; }

private:
    BButton* deleteButton;
    QLabel* status;
    QLabel* errorIcon = nullptr;
    WLoad* spinner = nullptr;
    QHBoxLayout* row;
    SDownloads* page;
};
