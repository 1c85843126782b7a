#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

namespace {
// A local socket's path must fit sockaddr_un (108 bytes with its terminator).
constexpr int maxSocketPath = 100;
constexpr char taken = 'k';

QByteArray framed(const QStringList& files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << files;
    QByteArray message;
    QDataStream head(&message, QIODevice::WriteOnly);
    head << quint32(payload.size());
    return message + payload;
}
} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder(folder), lock(QDir(folder).filePath(QStringLiteral("velmora.lock")))
{
    // Only a lock whose process is gone is taken over, however old it is.
    lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    Release();
}

void SingleInstance::Release()
{
    if (server) server->close();
    lock.unlock();
}

QString SingleInstance::SocketName() const
{
    const QString beside = QDir(folder).filePath(QStringLiteral("velmora.socket"));
    if (beside.toLocal8Bit().size() <= maxSocketPath) return beside;
    // A deep data folder: a name of its own in the temporary folder, the same for every process of this
    // folder.
    return QStringLiteral("velmora-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

bool SingleInstance::Claim()
{
    QDir().mkpath(folder);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) return false;
        // Nothing can be written here: the database cannot open either and says so itself.
        return true;
    }
    server = new QLocalServer(this);
    // Only this user's processes may hand us files.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left here belongs to a player that is gone.
    QLocalServer::removeServer(SocketName());
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!server->listen(SocketName()))
        qWarning("Later starts cannot reach this window: %s", qPrintable(server->errorString()));
    return true;
}

bool SingleInstance::Send(const QStringList& files, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running player may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(SocketName());
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    socket.write(framed(files));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) return false;
    if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) return false;
    return socket.read(1) == QByteArray(1, taken);
}

QStringList SingleInstance::Files(const QStringList& arguments, const QString& workingFolder)
{
    QStringList files;
    const QDir here(workingFolder);
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        files << QDir::cleanPath(here.absoluteFilePath(path));
    }
    return files;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    quint32 size = 0;
    if (socket->bytesAvailable() < qint64(sizeof size)) return;
    QDataStream(socket->peek(sizeof size)) >> size;
    if (size > maxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof size) + size) return;
    socket->read(sizeof size);
    QDataStream in(socket->read(size));
    in.setVersion(QDataStream::Qt_5_15);
    QStringList files;
    in >> files;
    if (in.status() != QDataStream::Ok) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, taken));
    socket->flush();
    emit Started(files);
}
