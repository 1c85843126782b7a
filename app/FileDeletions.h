#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Decoder;
class DownloadQueue;
struct RunId;

// Deletes a lesson's media files once nothing has them open: the download list's worker lets go of them
// first, and the engine's run on them, if any, must have closed them. The list keeps off the files until
// they are gone. Nothing waits: the deletion follows whichever of the two lets go last.
class FileDeletions : public QObject
{
    Q_OBJECT
public:
    // list may be null: nothing to wait for there.
    FileDeletions(Decoder& engine, DownloadQueue* list, QObject* parent = nullptr);

    // Deletes both variants' files of the entry in folder once run (0: none) has ended, then calls done
    // with what could not be removed ("path: reason" each). Returns false only when the deletion ran at
    // once and failed.
    bool Delete(const QByteArray& id, const QString& folder, int run,
                std::function<void(const QStringList& failed)> done);

private:
    struct Pending
    {
        int serial;
        QByteArray id;
        QString folder;
        int run;      // 0 once closed (or none)
        bool listOff; // the list's worker has let go
        std::function<void(const QStringList&)> done;
    };
    void runClosed(const RunId& run);
    // Deletes what nothing holds any more; the result of the given serial's deletion when it ran.
    bool finish(int serial);

    DownloadQueue* list;
    QVector<Pending> pending;
    int serials = 0;
    bool holding = false; // inside Delete's call to the list
};
