#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Appends the missing part of the media file being played, fetched in one growing range from the download
// hosts, on a thread of its own. The engine's decoding thread reads the same file meanwhile: the fields
// below are what the two sides share. Everything the Downloader writes, it writes at the end of the file,
// so the file is always a prefix of the complete one.
class Downloader : public QObject
{
    Q_OBJECT
public:
    Downloader();
    // Waits for the Downloader's thread to end; call it from any other thread.
    ~Downloader() override;

    // Host suffix and course folder on the download hosts (".<domain>/<lid>/<access>/<cid>/"). Set between
    // runs only.
    void SetPrefix(const QString& value) { prefix = value; }

    // Decoding thread, with file open (for reading only on read-only media). Decides what to fetch and starts
    // the fetch cycle; true when the header can be read at once (ready is then set). Throws EX 581 for an
    // unknown header kind, 14 when the drive cannot hold the rest of the file, 16 (text: the drive) when its
    // file system cannot hold a file this large, and 11 when the file, opened for reading only, is
    // incomplete. fileName is the media file's own name (see CourseDocument::mediaFileName), the same on the
    // hosts.
    bool Prepare(const QString& fileName, qint64 mediaSize, int hostMask);

    // The thread-safe copy of the text shown under the loading indicator while fetching fails.
    QString Message() const;

public slots:
    // Sends the next request, or ends the cycle. Runs on the Downloader's thread.
    void Fetch();
    // Aborts the request in flight; queue it after setting stop.
    void Abort();

public:
    // Set by the engine before the first Prepare: the file it owns and the update of the playable extent,
    // called on this thread after every write.
    QFile* file = nullptr;
    std::function<void()> extentUpdate;

    // Taken around every seek+read and seek+write of file, by both threads.
    std::mutex fileMutex;

    std::atomic<bool> busy{false};  // a request is out or a retry is pending
    std::atomic<bool> stop{false};  // set by the engine: the cycle must end
    std::atomic<bool> ready{false}; // the file holds at least its header
    std::atomic<int> error{0};      // 0, or 13, 580 or a status above 500: the code that ended the fetch
    std::atomic<qint64> bytes{0};   // length of the file
    std::atomic<int> kind{0};       // header kind being fetched
    std::atomic<int> attempt{0};    // requests sent since Prepare

    QString prefix;
    QString path; // prefix + file name

private:
    void Receive();
    void Finish(const QString& origin, int index, int count);
    void Wait(int steps);
    void SetMessage(const QString& text);
    qint64 FullLength() const;

    QThread thread;
    QNetworkAccessManager* network = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* retry = nullptr;
    int retryLeft = 0;
    QList<int> hosts;
    qint64 mediaSize = 0;
    qint64 received = 0; // by the request in flight
    static constexpr int blockBytes = 1 << 20;
    QByteArray block; // reused for every read of an answer

    mutable std::mutex messageMutex;
    QString message;
};
