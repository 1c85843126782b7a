/*
 * Mounts a tmpfs on a temporary directory by running mount, and unmounts it on destruction.
 * Whether the first mount succeeded decides the rest: without it, remount and the destructor do
 * nothing. The destructor's body runs before the members go, so the unmount is tried before the
 * directory is removed.
 */
#include "support/SmallVolume.h"

#include <QProcess>

SmallVolume::SmallVolume(const QString& options)
{
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          options, QStringLiteral("velmora-test"), dir.path()});
    mounted =
        mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    if (!mounted) error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
}

bool SmallVolume::remount(const QString& options)
{
    if (!mounted) return false;
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-o"), QStringLiteral("remount,") + options, dir.path()});
    if (mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0)
        return true;
    // A refused remount leaves mounted true, so the destructor still unmounts the volume.
    error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    return false;
}

SmallVolume::~SmallVolume()
{
    if (!mounted) return;
    QProcess umount;
    umount.start(QStringLiteral("umount"), {dir.path()});
    umount.waitForFinished(10000);
}
