#include "downloads/SDownloader.h"

#include "downloads/DownloadRules.h"
#include "downloads/StorageUse.h"
#include "engine/HandOver.h"
#include "engine/MediaFile.h"
#include "platform/FileSystem.h"
#include "store/DownloadStore.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
// A host that has not sent a byte for this long is given up and the request repeated.
constexpr int transferTimeoutMs = 30000;
// A chain of redirects longer than this goes round in circles; the job ends with the last status.
constexpr int longestRedirectChain = 10;
constexpr int blockBytes = 1 << 20;
// At most this much of an answer is held in memory ahead of the writes.
constexpr qint64 readBufferBytes = 8 << 20;
// The kind a copy the service refused to continue (400) is fetched anew as.
constexpr int restartKind = 0;
} // namespace

SDownloader::SDownloader()
{
    connectionName = QStringLiteral("downloads-%1").arg(quintptr(this), 0, 16);
    moveToThread(&thread);
    HandOver::Watch(&thread);
    thread.start();
    HandOver::Queue(this, &SDownloader::Init);
}

SDownloader::~SDownloader()
{
    running = false;
    HandOver::Await(this, [this] {
        // Destroying the client aborts the reply; its end must not come back into a dying object.
        if (reply) reply->disconnect(this);
        reply = nullptr;
        delete manager;
        manager = nullptr;
        delete wait;
        wait = nullptr;
        delete file;
        file = nullptr;
        DownloadStore::CloseConnection(connectionName);
    });
    thread.quit();
    HandOver::Wait(&thread);
}

void SDownloader::Init()
{
    manager = new QNetworkAccessManager(this);
    manager->setAutoDeleteReplies(true);
    manager->setTransferTimeout(transferTimeoutMs);
    file = new QFile(this);
    wait = new QTimer(this);
    wait->setInterval(retryStepMs);
    // A coarse timer may fire early, and the steps add up: the wait must never be shorter than it says.
    wait->setTimerType(Qt::PreciseTimer);
    connect(wait, &QTimer::timeout, this, [this] {
        if (!running) {
            wait->stop();
            End(error, detail);
        } else if (--waitLeft <= 0) {
            wait->stop();
            Request(kind, nextServer, nextRetry);
        }
    });
    // The completed file's row goes on this thread's own connection, the moment the file is whole.
    DownloadStore::OpenConnection(connectionName);
}

void SDownloader::removeRow()
{
    // Without a database (a worker run on its own) there is no row to remove.
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen()) DownloadStore::Remove(id, db);
}

double SDownloader::Fraction() const
{
    return total > 0 ? double(length) / double(total) : 0;
}

SDownloader::Stored SDownloader::peek(const QString& path)
{
    QFile file(path);
    Stored stored;
    stored.length = file.size();
    char first = 0;
    stored.readable = stored.length == 0 || (file.open(QIODevice::ReadOnly) && file.read(&first, 1) == 1);
    const int kind = MediaFile::storedKind(stored.length, first);
    // A file of a kind without a known header is fetched anew from its first byte.
    if (!stored.readable || !MediaFile::isKnownKind(kind)) {
        stored.length = 0;
        stored.kind = MediaFile::currentKind;
    } else {
        stored.kind = kind;
    }
    return stored;
}

bool SDownloader::passesLimit(const Stored& stored, const DownloadLimit& limit)
{
    // A file that cannot be read here is left to the opening below, which says why.
    if (!stored.readable) return false;
    length = stored.length;
    total = MediaFile::completeLength(stored.kind, size);
    const qint64 missing = total - length;
    if (missing <= 0) return false;
    return DownloadRules::passesStorageLimit(StorageUse::libraryBytes(limit.folders), missing, limit.bytes);
}

void SDownloader::Start(const QString& urlTemplate, const QString& path, qint64 mediaSize, qint64 job,
                        const DownloadLimit& limit)
{
    error = DownloadRules::Interrupted;
    detail = 0;
    url = urlTemplate;
    id = job;
    size = mediaSize;
    total = 0;
    length = 0;
    shownPercent = -1;
    redirects = 0;

    file->setFileName(path);
    const Stored stored = peek(path);
    // The folder is asked, as the file may not be there yet; nothing is made on a file system that cannot
    // hold the whole of it.
    if (!MediaFile::fitsFileSystem(stored.kind, size,
                                   FileSystem::largestFile(QFileInfo(path).absolutePath()))) {
        End(DownloadRules::FileTooLarge, 0);
        return;
    }
    if (limit.bytes > 0 && passesLimit(stored, limit)) {
        End(DownloadRules::LimitReached, 0);
        return;
    }
    length = 0;
    total = 0;
    // Unbuffered: a full disk shows at the write that meets it, not at some later flush.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        End(DownloadRules::OpenFailed, int(file->error()));
        return;
    }
    length = file->size();
    char first = 0;
    if (length > 0 && (!file->seek(0) || file->read(&first, 1) != 1)) {
        End(DownloadRules::OpenFailed, int(file->error()));
        return;
    }
    kind = MediaFile::storedKind(length, first);
    // No header length is known for another first byte: nothing of such a file can be continued.
    if (!MediaFile::isKnownKind(kind) && !Restart(MediaFile::currentKind)) {
        End(error, detail);
        return;
    }
    total = MediaFile::completeLength(kind, size);
    if (length >= total) {
        removeRow();
        End(DownloadRules::Progress, 0);
        return;
    }
    if (!file->seek(length)) {
        End(DownloadRules::OpenFailed, int(file->error()));
        return;
    }
    const QStorageInfo volume(path);
    if (volume.isValid() && volume.bytesAvailable() - (total - length) < 0) {
        End(DownloadRules::NoSpace, 0);
        return;
    }
    if (!running) {
        End(DownloadRules::Interrupted, 0);
        return;
    }
    shownPercent = DownloadRules::percent(Fraction());
    HandOver::Emit(this, &SDownloader::Reported, Fraction(), DownloadRules::Progress, 0, id);
    Request(kind, 0, 0);
}

bool SDownloader::Restart(int newKind)
{
    if (!file->resize(0) || !file->seek(0)) {
        error = DownloadRules::WriteFailed;
        detail = int(file->error());
        return false;
    }
    length = 0;
    kind = newKind;
    // The complete length follows the kind the new copy is asked as, or the job would end short of it.
    total = MediaFile::completeLength(kind, size);
    return true;
}

void SDownloader::Request(int requestKind, int server, int retry)
{
    kind = requestKind;
    received = 0;
    QNetworkRequest request(QUrl(DownloadRules::requestAddress(url, kind, server, retry, length)));
    // A 3xx names the server to ask instead; it is read here, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    // Data waiting for the disk stays in the network layer (and the socket) instead of piling up here.
    reply->setReadBufferSize(readBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, &SDownloader::Read);
    connect(reply, &QNetworkReply::finished, this,
            [this, requestKind, server, retry] { Finished(requestKind, server, retry); });
}

void SDownloader::Read()
{
    QNetworkReply* current = reply;
    if (!current) return;
    const int status = current->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!running || current->error() != QNetworkReply::NoError || status >= 300) {
        // The body of a refusal is not the file's; dropping it keeps the reply's buffer small.
        current->readAll();
        return;
    }
    if (block.isEmpty()) block.resize(blockBytes);
    while (current->bytesAvailable() > 0) {
        qint64 n = current->read(block.data(), block.size());
        if (n <= 0) break;
        // Bytes past the complete length would break the prefix rule; a host never should send them.
        n = std::min(n, total - length);
        if (n <= 0) break;
        // A short write is not yet a failure: the rest is written again, and what stops it says why.
        for (qint64 done = 0; done < n;) {
            const qint64 written = file->write(block.constData() + done, n - done);
            if (written <= 0) {
                error = DownloadRules::WriteFailed;
                detail = int(file->error());
                current->abort();
                return;
            }
            done += written;
            length += written;
        }
        received += n;
    }
    const int shown = DownloadRules::percent(Fraction());
    if (length < total && shown != shownPercent) {
        shownPercent = shown;
        HandOver::Emit(this, &SDownloader::Reported, Fraction(), DownloadRules::Progress, 0, id);
    }
    if (length >= total) current->abort();
}

void SDownloader::Finished(int requestKind, int server, int retry)
{
    QNetworkReply* done = reply;
    if (!done) return;
    // Whatever is still buffered arrived before the end and belongs to the file.
    if (done->bytesAvailable() > 0) Read();
    reply = nullptr;
    const QNetworkReply::NetworkError netError = done->error();
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (length >= total) {
        removeRow();
        End(DownloadRules::Interrupted, 0);
        return;
    }
    // A failed write ends the job whatever the transfer says.
    if (!running || error > 0) {
        End(error, detail);
        return;
    }
    if (status >= 300 && status <= 399) {
        if (++redirects <= longestRedirectChain) {
            Request(requestKind, status - 300, 0);
            return;
        }
        error = status;
    } else if (status == 400) {
        // The service will not continue this copy: it is fetched anew, as kind 0. An empty file asked as
        // that kind already has nothing to replace, so asking again would only be refused again.
        if (length == 0 && requestKind == restartKind) {
            error = status;
        } else if (Restart(restartKind)) {
            Request(kind, 0, 0);
            return;
        }
    } else if (status > 400) {
        error = status;
    } else if (netError != QNetworkReply::NoError || received == 0) {
        // No answer, a time-out, a dropped connection, or an answer that brought nothing.
        Retry(requestKind, server, retry + 1);
        return;
    } else {
        // Ended early but made progress: go on from the new end at once.
        Request(requestKind, server, retry);
        return;
    }
    End(error, detail);
}

void SDownloader::Retry(int requestKind, int server, int retry)
{
    kind = requestKind;
    nextServer = server;
    nextRetry = retry;
    waitLeft = retryWaitMs / retryStepMs;
    wait->start();
}

void SDownloader::Stop()
{
    if (reply) {
        reply->abort();
    } else if (wait && wait->isActive()) {
        wait->stop();
        End(error, detail);
    }
}

void SDownloader::End(int code, int codeDetail)
{
    const double fraction = Fraction();
    file->close();
    // Cleared before the report: the page may start the next job the moment it hears of this one's end.
    busy = false;
    HandOver::Emit(this, &SDownloader::Reported, fraction, code, codeDetail, id);
}
