#pragma once

#include "library/StoredFiles.h"

#include <QObject>

#include <functional>

// Reads a course folder's lesson states on a pool thread and answers on the interface thread, so a page
// of thousands of lessons never waits for the disk.
class StoredReader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a read; the answer of any read started before is dropped.
    void Read(const QString& folder, const QVector<StoredFiles::Wanted>& files);
    // The files of these entries (StoredFiles::WantedOf), named on the pool thread too.
    void Read(const QString& folder, const QVector<CourseEntry>& entries, bool preferLow);

signals:
    void Done(const StoredFiles::Found& found);

private:
    void start(const QString& folder, std::function<QVector<StoredFiles::Wanted>()> files);

    quint64 latest = 0;
};
