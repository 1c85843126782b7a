#pragma once

#include "library/StoredFiles.h"

#include <QObject>

// Reads a course folder's lesson states on a pool thread and answers on the interface thread, so a page
// of thousands of lessons never waits for the disk.
class StoredReader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a read; the answer of any read started before is dropped.
    void Read(const QString& folder, const QVector<StoredFiles::Wanted>& files);

signals:
    void Done(const StoredFiles::Found& found);

private:
    quint64 latest = 0;
};
