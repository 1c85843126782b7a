#include "support/ImageVolume.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
// Room for a few small files: the tests of big files refuse them before writing anything.
constexpr qint64 imageBytes = 16 << 20;
constexpr int commandTimeoutMs = 20000;
} // namespace

bool ImageVolume::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(commandTimeoutMs) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (!done) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        error = program + QStringLiteral(": ") + (said.isEmpty() ? process.errorString() : said);
    }
    return done;
}

ImageVolume::ImageVolume(Type type)
{
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("mount"))) {
        error = QStringLiteral("no temporary folder");
        return;
    }
    const QString image = dir.filePath(QStringLiteral("volume.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(imageBytes)) {
        error = QStringLiteral("cannot make the image: ") + file.errorString();
        return;
    }
    file.close();
    const QString format = type == Fat ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.exfat");
    if (!run(format, {image})) return;

    // The kernel's own driver first; this machine's kernel may lack it, so each FUSE driver is the fallback.
    QString kernelError;
    if (run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, path()})) {
        mounted = true;
        return;
    }
    kernelError = error;
    if (type == Fat) {
        mounted =
            run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
    } else if (run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image},
                   &loopDevice)) {
        // exfat-fuse mounts block devices only.
        mounted = run(QStringLiteral("mount.exfat-fuse"), {loopDevice, path()});
    }
    if (!mounted) error = kernelError + QStringLiteral("; ") + error;
}

ImageVolume::~ImageVolume()
{
    // A file a failed test left open keeps the volume busy: detached all the same, so no mount outlives the
    // test and its temporary folder can go.
    if (mounted && !run(QStringLiteral("umount"), {path()}))
        run(QStringLiteral("umount"), {QStringLiteral("--lazy"), path()});
    if (!loopDevice.isEmpty()) run(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice});
}
