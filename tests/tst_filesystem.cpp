// What a course folder's file system lets a lesson's file be: the rule (which file systems keep files past
// 4 GiB, and whether a complete file fits) and the question asked of real mounted file systems.

#include "engine/MediaFile.h"
#include "platform/FileSystem.h"
#include "support/ImageVolume.h"
#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Asks how long a lesson's file may be in a course folder. Two table-driven tests need no disk:
// one turns a magic number and type name into a largest size, the other holds a media size plus
// its header against such a size. The third puts the question to folders on mounted volumes and
// skips a row whose volume cannot be mounted. Both limits come from FileSystem, so the
// expectations follow its constants.
constexpr qint64 fourGibibytes = qint64(1) << 32;
constexpr qint64 fat = FileSystem::fatLargestFile;
constexpr qint64 none = FileSystem::noLimit;
} // namespace

// Qt Test runs the slots in declaration order; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestFileSystem : public QObject
{
    Q_OBJECT

private slots:
    void largestFileByFileSystem_data();
    void largestFileByFileSystem();
    void completeFileFitsTheFileSystem_data();
    void completeFileFitsTheFileSystem();
    void mountedFileSystemsAreAsked_data();
    void mountedFileSystemsAreAsked();
};

// Either input can decide alone: the rows with a magic number of 0 rest on the name, and one FAT
// row has no name.
void TestFileSystem::largestFileByFileSystem_data()
{
    QTest::addColumn<quint64>("magic");
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<qint64>("largest");
    QTest::newRow("vfat") << quint64(0x4d44) << QByteArray("vfat") << fat;
    QTest::newRow("msdos") << quint64(0x4d44) << QByteArray("msdos") << fat;
    QTest::newRow("FAT's magic number alone") << quint64(0x4d44) << QByteArray() << fat;
    // 0x65735546 comes with fusefat, fuseblk and sshfs alike, so for FUSE the type name has to
    // settle the limit.
    QTest::newRow("fusefat") << quint64(0x65735546) << QByteArray("fuse.fusefat") << fat;
    QTest::newRow("Windows FAT32") << quint64(0) << QByteArray("FAT32") << fat;
    QTest::newRow("Windows FAT") << quint64(0) << QByteArray("FAT") << fat;
    // exFAT keeps 64-bit lengths, whether the kernel or a FUSE driver (a block device mount) serves it.
    QTest::newRow("exfat") << quint64(0x2011bab0) << QByteArray("exfat") << none;
    QTest::newRow("exfat-fuse, ntfs-3g") << quint64(0x65735546) << QByteArray("fuseblk") << none;
    // The name contains FAT but carries no limit, so matching on a part of the name would break
    // this row.
    QTest::newRow("Windows exFAT") << quint64(0) << QByteArray("exFAT") << none;
    QTest::newRow("Windows NTFS") << quint64(0) << QByteArray("NTFS") << none;
    QTest::newRow("ext4") << quint64(0xef53) << QByteArray("ext4") << none;
    QTest::newRow("tmpfs") << quint64(0x01021994) << QByteArray("tmpfs") << none;
    QTest::newRow("another FUSE driver") << quint64(0x65735546) << QByteArray("fuse.sshfs") << none;
    QTest::newRow("nothing known") << quint64(0) << QByteArray() << none;
}

void TestFileSystem::largestFileByFileSystem()
{
    QFETCH(quint64, magic);
    QFETCH(QByteArray, typeName);
    QFETCH(qint64, largest);
    QCOMPARE(FileSystem::largestFileOf(magic, typeName), largest);
}

void TestFileSystem::completeFileFitsTheFileSystem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("mediaSize");
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<bool>("fits");
    // Values must have exactly the column's type, hence qint64(1000000) where a bare 1000000 would
    // be an int.
    QTest::newRow("a small lesson on FAT") << 3 << qint64(1000000) << fat << true;
    // The header counts towards the limit: fat - 184 plus a header of 184 bytes is exactly fat,
    // which still fits.
    QTest::newRow("4 GiB less one byte with its header, on FAT") << 3 << fat - 184 << fat << true;
    QTest::newRow("one byte more, on FAT") << 3 << fat - 183 << fat << false;
    // The same media is two bytes too long with the longer header of kinds 0 and 2.
    QTest::newRow("kind 0's longer header, on FAT") << 0 << fat - 184 << fat << false;
    QTest::newRow("kind 1 at the limit, on FAT") << 1 << fat - 184 << fat << true;
    // Kind 2 has a header of 186 bytes, so its largest media is two bytes shorter than kind 1's.
    QTest::newRow("kind 2 at the limit, on FAT") << 2 << fat - 186 << fat << true;
    QTest::newRow("media of exactly 4 GiB, on FAT") << 3 << fourGibibytes << fat << false;
    QTest::newRow("a lesson of 20 GiB, on FAT") << 3 << 20 * fourGibibytes << fat << false;
    QTest::newRow("a lesson of 20 GiB, no limit") << 3 << 20 * fourGibibytes << none << true;
    // Leaves room for the longer header of 186 bytes, so the sum cannot pass none; with kind 3's
    // 184 bytes it is none - 2.
    QTest::newRow("the largest media size, no limit") << 3 << none - 186 << none << true;
}

void TestFileSystem::completeFileFitsTheFileSystem()
{
    QFETCH(int, kind);
    QFETCH(qint64, mediaSize);
    QFETCH(qint64, largest);
    QFETCH(bool, fits);
    QCOMPARE(MediaFile::fitsFileSystem(kind, mediaSize, largest), fits);
}

void TestFileSystem::mountedFileSystemsAreAsked_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<qint64>("largest");
    QTest::newRow("FAT") << QStringLiteral("fat") << fat;
    QTest::newRow("exFAT") << QStringLiteral("exfat") << none;
    QTest::newRow("tmpfs") << QStringLiteral("tmpfs") << none;
    // Expects the machine's temporary folder to lie on a file system without the limit; on FAT
    // this row fails.
    QTest::newRow("the temporary folder's") << QStringLiteral("temporary") << none;
}

void TestFileSystem::mountedFileSystemsAreAsked()
{
    QFETCH(QString, volume);
    QFETCH(qint64, largest);
    // At most one of these is made per row, and it lives to the end of the function, past the last
    // question. The "temporary" row makes neither and keeps temporary.path().
    std::unique_ptr<ImageVolume> image;
    std::unique_ptr<SmallVolume> memory;
    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (volume == QLatin1String("fat") || volume == QLatin1String("exfat")) {
        image = std::make_unique<ImageVolume>(volume == QLatin1String("fat") ? ImageVolume::Fat
                                                                             : ImageVolume::Exfat);
        // Skips this row alone; the others still run.
        if (!image->isValid()) QSKIP(qPrintable("cannot mount the image: " + image->problem()));
        folder = image->path();
    } else if (volume == QLatin1String("tmpfs")) {
        memory = std::make_unique<SmallVolume>(QStringLiteral("size=64k"));
        if (!memory->isValid()) QSKIP(qPrintable("cannot mount a memory file system: " + memory->problem()));
        folder = memory->path();
    }
    QCOMPARE(FileSystem::largestFile(folder), largest);
    // A file in the folder, and a folder in it, are on the same file system.
    const QString file = QDir(folder).filePath(QStringLiteral("lesson.orvo"));
    {
        // The file must exist before it is asked about, since a missing path answers none, which
        // would be the wrong answer on FAT. The block closes it first.
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        QCOMPARE(made.write("x", 1), qint64(1));
    }
    QCOMPARE(FileSystem::largestFile(file), largest);
    QVERIFY(QDir(folder).mkdir(QStringLiteral("inner")));
    QCOMPARE(FileSystem::largestFile(QDir(folder).filePath(QStringLiteral("inner"))), largest);
    // What is not there cannot be asked: no limit is made up for it.
    QCOMPARE(FileSystem::largestFile(QDir(folder).filePath(QStringLiteral("missing/x.orvo"))), none);
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
