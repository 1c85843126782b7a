/*
 * Stores one compact JSON object per package; Load and Store both take the path from File.
 */
#include "store/UserRecords.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace UserRecords {

QString File(const QByteArray& lid)
{
    // Hex makes any identifier byte usable in a file name: the bytes 0x2F 0x41 become 2f41.json.
    return QDir(Platform::DataFolder())
        .filePath(QStringLiteral("users/") + QString::fromLatin1(lid.toHex()) + QStringLiteral(".json"));
}

QJsonObject Load(const QByteArray& lid)
{
    QFile file(File(lid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool Store(const QByteArray& lid, const QJsonObject& record)
{
    const QString path = File(lid);
    // QSaveFile does not create folders, so this must come before open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace UserRecords
