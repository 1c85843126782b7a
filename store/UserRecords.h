#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Where the course user record of a package is kept between runs: a file per package in the program's
// data folder, since none of the tables holds it.
namespace UserRecords {

QString File(const QByteArray& lid);
// The stored record, or an empty object when none is stored or it does not read as an object.
QJsonObject Load(const QByteArray& lid);
// Replaces the stored record as a whole: a reader sees the old or the new one, never a part.
bool Store(const QByteArray& lid, const QJsonObject& record);

} // namespace UserRecords
