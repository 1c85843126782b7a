#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running player per data folder. The first process holds a lock file there and listens on a local
// socket beside the database; a later one hands its files to it and ends, so two windows never write one
// database.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The most a message may carry; a peer that sends more is dropped.
    static constexpr qint64 maxMessage = 1 << 20;

    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the folder's player and listens for the next ones; false when another
    // holds the folder (or the folder cannot be written, which the database will say).
    bool Claim();
    // Lets the folder go: the next start is the folder's player.
    void Release();

    // Hands the files to the running player and waits (at most timeoutMs) for it to take them. Blocks: for a
    // process that has no window yet and ends right after.
    bool Send(const QStringList& files, int timeoutMs = 5000) const;

    // The program's arguments as files: absolute paths made against the folder the program was started in,
    // so they mean the same file to the process they travel to.
    static QStringList Files(const QStringList& arguments, const QString& workingFolder);

    QString SocketName() const;

signals:
    // Another start of the program: its files (none when it was only started); the window comes forward.
    void Started(const QStringList& files);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString folder;
    QLockFile lock;
    QLocalServer* server = nullptr;
};
