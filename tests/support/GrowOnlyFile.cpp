/*
 * Creates an in-memory file with the given content, seals it against shrinking and offers it as a
 * /proc path. The path names an open descriptor only while this object lives.
 */
#include "support/GrowOnlyFile.h"

#include <QCoreApplication>
#include <QDebug>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

GrowOnlyFile::GrowOnlyFile(const QByteArray& content)
{
    descriptor = memfd_create("velmora-grow-only", MFD_ALLOW_SEALING | MFD_CLOEXEC);
    if (descriptor < 0 || write(descriptor, content.constData(), size_t(content.size())) != content.size() ||
        fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        qWarning() << "cannot make a grow-only file:" << qt_error_string(errno);
        if (descriptor >= 0) close(descriptor);
        // Marks the object as holding nothing, so the destructor does not close the descriptor
        // twice.
        descriptor = -1;
    }
}

GrowOnlyFile::~GrowOnlyFile()
{
    if (descriptor >= 0) close(descriptor);
}

QString GrowOnlyFile::path() const
{
    return QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(descriptor);
}
