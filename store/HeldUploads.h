#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Records the uploads table could not take while the program was quitting (the database locked by another
// program, a full drive). There is no later send to wait for then, so they are kept in a file beside the
// database, and the next start queues them before anything else.
namespace HeldUploads {

QString FileName();
// Appends a record; false when the file could not be written either.
bool Hold(const QByteArray& record);
// Every held record, oldest first. A damaged tail (a write cut short) ends the list.
QVector<QByteArray> Read();
// Keeps only these records; the file goes once none remain.
bool Keep(const QVector<QByteArray>& records);

} // namespace HeldUploads
