#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The user's limit on what the library keeps on disk, with the course folders it is measured over.
struct DownloadLimit
{
    qint64 bytes = 0; // 0: no limit
    QStringList folders;
};

// Fetches the download list's files whole, one job at a time, on a thread of its own. A job appends to the
// file from its current length, so the file stays a prefix of the complete one whoever wrote it last (this
// worker or the streaming fetch of a lesson). Every call below runs on the worker's thread: the page posts
// them as queued calls and hears back through Reported.
class SDownloader : public QObject
{
    Q_OBJECT
public:
    SDownloader();
    // Ends the thread; a job still running ends without a report.
    ~SDownloader() override;

    // Read and written by both threads: the page sets both before posting Start and clears running to
    // stop; the worker clears busy when a job ends, before its final report.
    std::atomic<bool> busy{false};
    std::atomic<bool> running{false};

    // How long a failed request waits before it is repeated, and the steps a stop can cut it at.
    static constexpr int retryWaitMs = 15000;
    static constexpr int retryStepMs = 100;

public slots:
    // Starts a job: the file at path, size media bytes after its header, fetched from the address template
    // of DownloadRules::addressTemplate; id names the job in its reports and is the row removed when the
    // file is complete. A file whose missing bytes would take the library past the limit is not started (not
    // even created): the job ends with DownloadRules::LimitReached; one that the folder's file system cannot
    // hold whole neither, with DownloadRules::FileTooLarge.
    void Start(const QString& urlTemplate, const QString& path, qint64 size, qint64 id,
               const DownloadLimit& limit = {});
    // Aborts the request in flight or ends the wait before the next one; the job then ends with -1.
    void Stop();

signals:
    // fraction = file length / complete length; code as DownloadRules::Result or an HTTP status. A job ends
    // with exactly one report whose fraction is 1 or more or whose code is not 0; the others report progress
    // and come only when the percentage changes, so a fast transfer does not flood the interface thread.
    void Reported(double fraction, int code, int detail, qint64 id);

private:
    // The file as it stands before the job opens (and so makes) it: its length and the kind it continues
    // with; an empty file, one of a kind without a known header, and one that cannot be read count as new.
    struct Stored
    {
        qint64 length = 0;
        int kind = 0;
        bool readable = true;
    };
    static Stored peek(const QString& path);

    void Init();
    // Measures the library (here, off the interface thread) against the limit; sets length and total as the
    // file stands, for the report.
    bool passesLimit(const Stored& stored, const DownloadLimit& limit);
    void Request(int kind, int server, int retry);
    void Read();
    void Finished(int kind, int server, int retry);
    void Retry(int kind, int server, int retry);
    // Empties the file to fetch it anew as newKind; false (with error set) when it cannot be emptied.
    bool Restart(int newKind);
    // Closes the file and ends the job with its one final report.
    void End(int code, int detail);
    double Fraction() const;
    // The job's file is complete: its row leaves the queue.
    void removeRow();

    QThread thread;
    QString connectionName;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    QFile* file = nullptr;
    QTimer* wait = nullptr;
    QByteArray block; // reused for every read of an answer

    // The job.
    QString url;
    qint64 id = 0;
    qint64 size = 0;
    qint64 total = 0;
    qint64 length = 0;
    int kind = 0;
    int error = -1;
    int detail = 0;
    int shownPercent = -1;
    int redirects = 0;
    qint64 received = 0; // by the request in flight
    int waitLeft = 0;
    int nextServer = 0;
    int nextRetry = 0;
};
