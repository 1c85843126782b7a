// What of a lesson's file is on disk: the rule for one file, and a course folder read off the interface
// thread.

#include "downloads/StorageUse.h"
#include "engine/MediaFile.h"
#include "library/CourseDocument.h"
#include "library/StoredFiles.h"
#include "library/StoredReader.h"
#include "support/SparseFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

Q_DECLARE_METATYPE(StoredState::Kind)

namespace {
bool writeFile(const QString& path, int kind, qint64 length)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes(int(length), '\x55');
    if (length > 0) bytes[0] = char(kind);
    return file.write(bytes) == length;
}
} // namespace

class TestStoredFiles : public QObject
{
    Q_OBJECT
private slots:
    void stateOfAFile_data();
    void stateOfAFile();
    void kindMattersOnlyWhereHeadersDisagree_data();
    void kindMattersOnlyWhereHeadersDisagree();
    void folderIsReadWithOneListing();
    void folderOfFilesPastFourGibibytes();
    void readerAnswersTheLatestReadOnly();
    void readerGoneBeforeItsAnswer();
};

void TestStoredFiles::stateOfAFile_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("mediaSize");
    QTest::addColumn<StoredState::Kind>("state");
    QTest::addColumn<int>("percent");
    const qint64 size = 1000;
    QTest::newRow("no file") << qint64(0) << 3 << size << StoredState::None << 0;
    QTest::newRow("one byte") << qint64(1) << 3 << size << StoredState::Part << 0;
    QTest::newRow("the header only") << qint64(184) << 3 << size << StoredState::Part << 15;
    QTest::newRow("half") << qint64(184 + 500) << 3 << size << StoredState::Part << 57;
    QTest::newRow("one byte short") << qint64(184 + 999) << 3 << size << StoredState::Part << 99;
    QTest::newRow("whole") << qint64(184 + 1000) << 3 << size << StoredState::Whole << 100;
    QTest::newRow("longer than whole") << qint64(184 + 1200) << 3 << size << StoredState::Whole << 100;
    QTest::newRow("kind 1 whole") << qint64(184 + 1000) << 1 << size << StoredState::Whole << 100;
    // Kinds 0 and 2 carry two header bytes more: the same length is not yet whole.
    QTest::newRow("kind 0 two bytes short") << qint64(184 + 1000) << 0 << size << StoredState::Part << 99;
    QTest::newRow("kind 2 whole") << qint64(186 + 1000) << 2 << size << StoredState::Whole << 100;
    // A kind this program does not know never plays: nothing of the file counts.
    QTest::newRow("unknown kind") << qint64(5000) << 7 << size << StoredState::Part << 0;
    QTest::newRow("negative kind") << qint64(5000) << -1 << size << StoredState::Part << 0;
    // 99% until the last byte, even for a file of gigabytes.
    QTest::newRow("large, short by one")
        << qint64(184) + (qint64(5) << 30) - 1 << 3 << (qint64(5) << 30) << StoredState::Part << 99;
    QTest::newRow("large, whole") << qint64(184) + (qint64(5) << 30) << 3 << (qint64(5) << 30)
                                  << StoredState::Whole << 100;
}

void TestStoredFiles::stateOfAFile()
{
    QFETCH(qint64, length);
    QFETCH(int, kind);
    QFETCH(qint64, mediaSize);
    QFETCH(StoredState::Kind, state);
    QFETCH(int, percent);
    const StoredState found = StoredFiles::StateOf(length, kind, mediaSize);
    QCOMPARE(found.kind, state);
    QCOMPARE(found.percent, percent);
    QCOMPARE(found.length, length);
}

void TestStoredFiles::kindMattersOnlyWhereHeadersDisagree_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("matters");
    QTest::newRow("short of both") << qint64(1183) << false;
    QTest::newRow("whole with the short header") << qint64(1184) << true;
    QTest::newRow("one byte more") << qint64(1185) << true;
    QTest::newRow("whole with either") << qint64(1186) << false;
}

void TestStoredFiles::kindMattersOnlyWhereHeadersDisagree()
{
    QFETCH(qint64, length);
    QFETCH(bool, matters);
    QCOMPARE(StoredFiles::KindMatters(length, 1000), matters);
    // Where it does not matter, every known kind gives the same answer.
    if (!matters) {
        for (int kind = 1; kind <= 3; ++kind)
            QCOMPARE(StoredFiles::StateOf(length, kind, 1000).kind,
                     StoredFiles::StateOf(length, 0, 1000).kind);
    }
}

void TestStoredFiles::folderIsReadWithOneListing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto media = [](char c) { return QString(24, QLatin1Char(c)) + QStringLiteral(".orvo"); };
    const qint64 size = 1000;
    QVERIFY(writeFile(folder.filePath(media('a')), 3, 184 + size));
    QVERIFY(writeFile(folder.filePath(media('b')), 3, 184 + 250));
    // Its length is whole for the short headers only: its first byte says it is not.
    QVERIFY(writeFile(folder.filePath(media('c')), 0, 184 + size));
    // The same length with the short header's kind: whole.
    QVERIFY(writeFile(folder.filePath(media('d')), 3, 184 + size));
    // A lesson's name inside the pictures folder is not the lesson's file; its bytes count for the course.
    const QString pictures = CourseDocument::picturesFolder(folder.path());
    QVERIFY(writeFile(pictures + QLatin1Char('/') + media('e'), 3, 184 + size));
    QVERIFY(writeFile(pictures + QStringLiteral("/picture.png"), 0, 300));
    // The learner's own file in the course's folder is not the library's.
    QVERIFY(writeFile(folder.filePath("notes.txt"), 0, 700));
    // Nor is a link to a file elsewhere.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath("big"), 3, 100000));
    QVERIFY(QFile::link(elsewhere.filePath("big"), folder.filePath(media('f'))));

    const QVector<StoredFiles::Wanted> wanted{{media('a'), size}, {media('b'), size}, {media('c'), size},
                                              {media('d'), size}, {media('e'), size}, {QString(), 0},
                                              {media('f'), size}};
    const StoredFiles::Found found = StoredFiles::Read(folder.path(), wanted);
    QCOMPARE(found.states.size(), wanted.size());
    const QVector<StoredState::Kind> kinds{StoredState::Whole, StoredState::Part, StoredState::Part,
                                           StoredState::Whole, StoredState::None, StoredState::None,
                                           StoredState::None};
    for (int i = 0; i < wanted.size(); ++i) {
        QCOMPARE(found.states.at(i).kind, kinds.at(i));
        // One file looked at alone agrees with the listing.
        QCOMPARE(StoredFiles::ReadOne(folder.path(), wanted.at(i)).kind, kinds.at(i));
    }
    QCOMPARE(found.states.at(1).percent, 36);
    QCOMPARE(found.states.at(2).percent, 99);
    // The bytes the course takes are what the download list's storage limit counts of it.
    QCOMPARE(found.folderBytes, 3 * (184 + size) + (184 + 250) + (184 + size) + 300);
    QCOMPARE(found.folderBytes, StorageUse::libraryBytes({folder.path()}));
    // A folder that is not there has nothing stored.
    const StoredFiles::Found none = StoredFiles::Read(folder.filePath("missing"), wanted);
    QCOMPARE(none.folderBytes, 0);
    for (const StoredState& state : none.states)
        QCOMPARE(state.kind, StoredState::None);
}

void TestStoredFiles::folderOfFilesPastFourGibibytes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto media = [](char c) { return QString(24, QLatin1Char(c)) + QStringLiteral(".orvo"); };
    // Holes but for the first byte, which names the kind.
    const auto make = [&](char c, int kind, qint64 length) {
        return SparseFiles::make(folder.filePath(media(c)), length, {{0, QByteArray(1, char(kind))}});
    };
    const qint64 size = SparseFiles::fourGibibytes + 1000;
    QVERIFY(make('a', 3, 184 + size));
    QVERIFY(make('b', 3, SparseFiles::fourGibibytes));
    // Whole for the short headers only: its first byte, read past 4 GiB of holes, says it is not.
    QVERIFY(make('c', 0, 184 + size));
    QVERIFY(make('d', 1, 184 + size));
    const QVector<StoredFiles::Wanted> wanted{
        {media('a'), size}, {media('b'), size}, {media('c'), size}, {media('d'), size}};
    const StoredFiles::Found found = StoredFiles::Read(folder.path(), wanted);
    const QVector<StoredState::Kind> kinds{StoredState::Whole, StoredState::Part, StoredState::Part,
                                           StoredState::Whole};
    const QVector<qint64> lengths{184 + size, SparseFiles::fourGibibytes, 184 + size, 184 + size};
    const QVector<int> percents{100, 99, 99, 100};
    for (int i = 0; i < wanted.size(); ++i) {
        QCOMPARE(found.states.at(i).kind, kinds.at(i));
        QCOMPARE(found.states.at(i).length, lengths.at(i));
        QCOMPARE(found.states.at(i).percent, percents.at(i));
        QCOMPARE(StoredFiles::ReadOne(folder.path(), wanted.at(i)).kind, kinds.at(i));
    }
    const qint64 total = 3 * (184 + size) + SparseFiles::fourGibibytes;
    QCOMPARE(found.folderBytes, total);
    QCOMPARE(StorageUse::libraryBytes({folder.path()}), total);
}

void TestStoredFiles::readerAnswersTheLatestReadOnly()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString name = QString(24, QLatin1Char('a')) + QStringLiteral(".orvo");
    QVERIFY(writeFile(first.filePath(name), 3, 184 + 10));
    QVERIFY(writeFile(second.filePath(name), 3, 184 + 5));
    StoredReader reader;
    QVector<StoredFiles::Found> answers;
    connect(&reader, &StoredReader::Done, this, [&answers](const StoredFiles::Found& found) {
        QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers << found;
    });
    reader.Read(first.path(), {{name, 10}});
    reader.Read(second.path(), {{name, 10}});
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).folderBytes, 184 + 5);
    QCOMPARE(answers.at(0).states.at(0).kind, StoredState::Part);
}

void TestStoredFiles::readerGoneBeforeItsAnswer()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("a.orvo"), 3, 184 + 10));
    auto* reader = new StoredReader;
    bool answered = false;
    connect(reader, &StoredReader::Done, this, [&answered] { answered = true; });
    reader->Read(folder.path(), {{"a.orvo", 10}});
    delete reader;
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(!answered);
}

QTEST_GUILESS_MAIN(TestStoredFiles)
#include "tst_storedfiles.moc"
