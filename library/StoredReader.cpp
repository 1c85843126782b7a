/*
 * Runs folder reads on the global thread pool and hands each result back through the application
 * object. Both Read overloads end in start, which numbers the request so that only the newest one
 * is announced by Done.
 */
#include "library/StoredReader.h"

#include "engine/HandOver.h"
#include "library/CourseContents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

void StoredReader::Read(const QString& folder, const QVector<StoredFiles::Wanted>& files)
{
    start(folder, [files] { return files; });
}

void StoredReader::Read(const QString& folder, const QVector<CourseEntry>& entries, bool preferLow)
{
    start(folder, [entries, preferLow] { return StoredFiles::WantedOf(entries, preferLow); });
}

void StoredReader::start(const QString& folder, std::function<QVector<StoredFiles::Wanted>()> files)
{
    const quint64 read = ++latest;
    QPointer<StoredReader> self(this);
    QThreadPool::globalInstance()->start(QRunnable::create([self, read, folder, files = std::move(files)] {
        StoredFiles::Found found = StoredFiles::Read(folder, files());
        // Answered through the application object, which outlives any reader: the reader may be gone.
        HandOver::Queue(QCoreApplication::instance(), [self, read, found = std::move(found)] {
            // If read 2 starts before read 1 has answered, latest is 2 and answer 1 is dropped
            // here.
            if (self && read == self->latest) emit self->Done(found);
        });
    }));
}
