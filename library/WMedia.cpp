#include "library/WMedia.h"

WMedia::WMedia(QWidget* parent) : WContent(Media, parent) {}

QString WMedia::FileName(int variant) const
{
    return QString::fromLatin1(id.toHex()) + (variant == 1 ? QStringLiteral("L") : QString()) +
           QStringLiteral(".orvo");
}
