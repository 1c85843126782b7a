/*
 * Registers this object as Qt's handler for five URL schemes, so QDesktopServices::openUrl calls
 * its open slot and the address lands in urls.
 */
#include "support/OpenedLinks.h"

#include <QDesktopServices>

namespace {
const char* const schemes[] = {"http", "https", "mailto", "file", "ftp"};
}

OpenedLinks::OpenedLinks()
{
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedLinks::~OpenedLinks()
{
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
