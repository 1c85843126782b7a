#include "engine/Downloader.h"

#include "engine/EX.h"
#include "engine/FetchSchedule.h"
#include "engine/HandOver.h"
#include "engine/MediaFile.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {
// Retry waits are counted in these steps so that a stop ends them promptly without busy polling.
constexpr int retryStepMs = 100;
// The course folder's file system cannot hold the complete file (FAT and a lesson past 4 GiB).
constexpr int tooLargeCode = 16;
} // namespace

Downloader::Downloader()
{
    moveToThread(&thread);
    HandOver::Watch(&thread);
    thread.start();
    // The network client and the retry timer belong to the thread that uses them.
    HandOver::Queue(this, [this] {
        network = new QNetworkAccessManager(this);
        retry = new QTimer(this);
        retry->setInterval(retryStepMs);
        connect(retry, &QTimer::timeout, this, [this] {
            if (stop) {
                retry->stop();
                busy = false;
            } else if (--retryLeft <= 0) {
                retry->stop();
                Fetch();
            }
        });
    });
}

Downloader::~Downloader()
{
    stop = true;
    HandOver::Await(this, [this] {
        // Destroying the client aborts the reply; its finish must not come back into a dying object.
        if (reply) reply->disconnect(this);
        reply = nullptr;
        delete retry;
        retry = nullptr;
        delete network;
        network = nullptr;
    });
    thread.quit();
    HandOver::Wait(&thread);
}

QString Downloader::Message() const
{
    std::lock_guard<std::mutex> lock(messageMutex);
    return message;
}

void Downloader::SetMessage(const QString& text)
{
    std::lock_guard<std::mutex> lock(messageMutex);
    message = text;
}

qint64 Downloader::FullLength() const
{
    return MediaFile::completeLength(kind, mediaSize);
}

bool Downloader::Prepare(const QString& fileName, qint64 size, int hostMask)
{
    error = 0;
    attempt = 0;
    stop = false;
    ready = false;
    SetMessage({});

    qint64 length = 0;
    int headerKind = MediaFile::currentKind;
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        length = file->size();
        if (length > 0) {
            char first = 0;
            headerKind =
                file->seek(0) && file->read(&first, 1) == 1 ? MediaFile::storedKind(length, first) : 0;
        }
    }
    if (!MediaFile::isKnownKind(headerKind)) throw EX(581, 0);

    kind = headerKind;
    mediaSize = size;
    bytes = length;
    const qint64 full = FullLength();
    if (length >= full) {
        ready = true;
        return true;
    }
    // Opened for reading only (read-only media): what is missing can never be appended.
    if (!file->isWritable()) throw EX(11, int(QFileDevice::OpenError));

    const QStorageInfo storage(file->fileName());
    if (!MediaFile::fitsFileSystem(headerKind, size, FileSystem::largestFile(file->fileName())))
        throw EX(tooLargeCode, 0, FetchSchedule::driveText(storage.rootPath()));
    if (storage.isValid()) {
        const qint64 missing = FetchSchedule::missingMebibytes(full - length, storage.bytesAvailable());
        if (missing >= 0)
            throw EX(14, int(std::min<qint64>(missing, INT_MAX)),
                     FetchSchedule::driveText(storage.rootPath()));
    }

    hosts = FetchSchedule::maskHosts(hostMask);
    for (int k = hosts.size() - 1; k >= 1; --k)
        hosts.swapItemsAt(k, int(QRandomGenerator::global()->bounded(k + 1)));
    path = prefix + fileName;

    busy = true;
    HandOver::Queue(this, &Downloader::Fetch);

    // An older kind may yet be replaced by the host, so only a current header is trusted before any answer.
    if (headerKind == MediaFile::currentKind && length >= MediaFile::longestHeader) {
        ready = true;
        return true;
    }
    return false;
}

void Downloader::Fetch()
{
    if (stop) {
        busy = false;
        return;
    }
    const int count = hosts.size();
    if (count == 0) {
        error = 580;
        busy = false;
        return;
    }
    if (error != 0) {
        busy = false;
        return;
    }
    busy = true;

    const int sent = attempt;
    const int index = sent % count;
    const int number = FetchSchedule::hostNumber(hosts, sent);
    QNetworkRequest request(QUrl(FetchSchedule::requestUrl(number, path, bytes, sent, kind)));
    request.setTransferTimeout(FetchSchedule::transferTimeoutMs(sent, count));
    // A 3xx is an answer about this host, never an address to follow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    attempt = sent + 1;
    received = 0;

    reply = network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::Receive);
    const QString origin = FetchSchedule::hostOrigin(number);
    connect(reply, &QNetworkReply::finished, this,
            [this, origin, index, count] { Finish(origin, index, count); });
}

void Downloader::Receive()
{
    QNetworkReply* current = reply;
    if (!current) return;
    if (stop) {
        current->abort();
        return;
    }
    const int status = current->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (current->error() != QNetworkReply::NoError || status >= 300) {
        current->readAll();
        return;
    }
    SetMessage({});

    // Blocks into one reused buffer: a fresh allocation for every chunk of a fast answer costs more than
    // the copy (page faults dominate the fetch otherwise).
    if (block.isEmpty()) block.resize(blockBytes);
    qint64 arrived = 0;
    bool complete = false;
    bool written = true;
    while (written && !complete && current->bytesAvailable() > 0) {
        qint64 n = current->read(block.data(), block.size());
        if (n <= 0) break;
        // Bytes past the end of the complete file would break the prefix rule; a host never should send them.
        const qint64 room = FullLength() - bytes;
        if (n >= room) {
            complete = true;
            n = std::max<qint64>(room, 0);
        }
        if (n > 0) {
            std::lock_guard<std::mutex> lock(fileMutex);
            written = file->seek(bytes) && file->write(block.constData(), n) == n && file->flush();
            if (written) bytes += n;
        }
        if (written) arrived += n;
    }
    if (!written) {
        stop = true;
        error = 13;
        current->abort();
        return;
    }
    received += arrived;
    if (bytes >= MediaFile::headerLength(kind)) ready = true;
    if (arrived > 0 && extentUpdate) extentUpdate();
    if (complete) current->abort();
}

void Downloader::Finish(const QString& origin, int index, int count)
{
    QNetworkReply* done = reply;
    if (!done) return;
    // Whatever is still buffered arrived before the end and belongs to the file.
    if (done->bytesAvailable() > 0) Receive();
    reply = nullptr;
    const QNetworkReply::NetworkError failure = done->error();
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    done->deleteLater();

    if (stop || bytes >= FullLength()) {
        busy = false;
        return;
    }
    if (status >= 300 && status <= 399) {
        if (index < hosts.size()) hosts.removeAt(index);
        Fetch();
        return;
    }
    if (failure == QNetworkReply::NoError && status < 300 && received > 0) {
        // Ended early but made progress: go on from the new end at once.
        Fetch();
        return;
    }
    // Asking a file from offset 0 as the current kind again would be answered with 500 again: that case
    // waits like any other failure instead of spinning.
    if (status == 500 && !(bytes == 0 && kind == MediaFile::currentKind)) {
        bool truncated = false;
        {
            std::lock_guard<std::mutex> lock(fileMutex);
            truncated = file->resize(0);
        }
        if (!truncated) {
            // The host will not continue this copy and it cannot be emptied: the fetch ends for good, as
            // after a failed write.
            stop = true;
            error = 13;
            busy = false;
            return;
        }
        kind = MediaFile::currentKind;
        bytes = 0;
        ready = false;
        Fetch();
        return;
    }
    if (status > 500) {
        error = status;
        busy = false;
        return;
    }

    // A network error, a time-out, a 4xx, or an answer that ended without data.
    const int sent = attempt;
    if (FetchSchedule::showsFailure(sent, count))
        SetMessage(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                       .arg(int(failure))
                       .arg(origin));
    Wait(FetchSchedule::retrySteps(sent, count));
}

void Downloader::Wait(int steps)
{
    retryLeft = steps;
    retry->start();
}

void Downloader::Abort()
{
    if (reply) reply->abort();
    // A pending retry ends now rather than at its next step.
    if (stop && retry && retry->isActive()) {
        retry->stop();
        busy = false;
    }
}
