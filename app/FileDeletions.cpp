/*
 * Keeps each requested deletion in a pending list until two conditions hold: its run number is
 * back to 0 and the download list has let go. Delete, the list's callback and the engine's Closed
 * signal each update an entry and then call finish, which removes the files of all entries that
 * are ready.
 */
#include "app/FileDeletions.h"

#include "downloads/DownloadQueue.h"
#include "engine/Decoder.h"
#include "library/CourseLibrary.h"

FileDeletions::FileDeletions(Decoder& engine, DownloadQueue* downloads, QObject* parent)
    : QObject(parent), list(downloads)
{
    connect(&engine, &Decoder::Closed, this, &FileDeletions::runClosed, Qt::QueuedConnection);
}

bool FileDeletions::Delete(const QByteArray& id, const QString& folder, int run,
                           std::function<void(const QStringList&)> done)
{
    const int serial = ++serials;
    pending.append({serial, id, folder, run, list == nullptr, std::move(done)});
    if (list) {
        holding = true;
        list->Hold(id, this, [this, serial] {
            for (Pending& one : pending)
                if (one.serial == serial) one.listOff = true;
            // Let go at once, the deletion runs below and gives Delete its result.
            if (!holding) finish(0);
        });
        holding = false;
    }
    return finish(serial);
}

void FileDeletions::runClosed(const RunId& run)
{
    bool any = false;
    for (Pending& one : pending) {
        // Zero means there is no run to wait for, so it must not match a reported number.
        if (one.run != 0 && one.run == run.number) {
            one.run = 0;
            any = true;
        }
    }
    if (any) finish(0);
}

bool FileDeletions::finish(int serial)
{
    // Stays true while the asked-for deletion is still waiting. Serials start at 1, so a caller
    // passing 0 matches none.
    bool result = true;
    for (int i = 0; i < pending.size();) {
        if (pending.at(i).run != 0 || !pending.at(i).listOff) {
            ++i;
            continue;
        }
        // Taken out before its callback runs, so a callback that calls Delete again cannot carry
        // out this deletion twice.
        const Pending one = pending.takeAt(i);
        const QStringList failed = CourseLibrary::RemoveEntryFiles(one.folder, one.id);
        if (one.serial == serial) result = failed.isEmpty();
        // Before the list may take the file up again: what follows (a lesson opened anew) holds it first.
        if (one.done) one.done(failed);
        if (list) list->Release(one.id);
    }
    return result;
}
