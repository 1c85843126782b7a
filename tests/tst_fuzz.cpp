// Every reader of input the program did not write meets mutated copies of real inputs: it must give an answer
// or a clear refusal, never crash, and keep its own promises about what it returns. The mutations are
// reproducible (a fixed seed per target); VELMORA_FUZZ_RUNS sets how many inputs each target meets. An
// input that fails is written to the test's output folder so it can become a case of its own.
#include "app/CourseSync.h"
#include "app/UploadRecords.h"
#include "engine/MediaFile.h"
#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "library/CoursePackage.h"
#include "player/SubtitleTrack.h"
#include "store/Settings.h"
#include "support/TestData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Byte-level mutations of seed inputs, in the spirit of a coverage-blind fuzzer: flips, interesting values,
// cuts, repeats, insertions and splices of two seeds.
class Mutator
{
public:
    Mutator(QList<QByteArray> seeds, unsigned seed) : seeds(std::move(seeds)), random(seed) {}

    QByteArray Next()
    {
        QByteArray input = pick();
        const int rounds = 1 + below(4);
        for (int i = 0; i < rounds; ++i)
            mutate(input);
        return input;
    }

private:
    int below(int n) { return n <= 1 ? 0 : int(random() % unsigned(n)); }
    const QByteArray& pick() { return seeds.at(below(seeds.size())); }

    void mutate(QByteArray& input)
    {
        static const char interesting[] = {'\0', '\xff', '\x7f', '\x80', '"', '\\', '{', '}', '[', ']',
                                           ':',  ',',    '0',    '9',    '-', 'e',  '.', ' ', '\n'};
        const int size = input.size();
        switch (below(8)) {
        case 0: // one bit
            if (size) input[below(size)] = char(input[below(size)] ^ (1 << below(8)));
            break;
        case 1: // a byte that parsers care about
            if (size) input[below(size)] = interesting[below(int(sizeof interesting))];
            break;
        case 2: // cut short
            input.truncate(below(size + 1));
            break;
        case 3: // a slice removed
            if (size) input.remove(below(size), 1 + below(16));
            break;
        case 4: // a slice repeated
            if (size) {
                const int at = below(size);
                input.insert(below(size + 1), input.mid(at, 1 + below(64)));
            }
            break;
        case 5: { // random bytes
            QByteArray noise;
            for (int i = below(16) + 1; i > 0; --i)
                noise += char(random());
            input.insert(below(size + 1), noise);
            break;
        }
        case 6: { // the start of one seed and the end of another
            const QByteArray& other = pick();
            input = input.left(below(size + 1)) + other.mid(below(other.size() + 1));
            break;
        }
        default: { // a number made huge or negative, from a digit anywhere in the input
            QVector<int> digits;
            for (int i = 0; i < size; ++i)
                if (input[i] >= '0' && input[i] <= '9' &&
                    (i == 0 || input[i - 1] < '0' || input[i - 1] > '9'))
                    digits << i;
            if (!digits.isEmpty())
                input.insert(digits[below(digits.size())],
                             below(2) ? QByteArray("-") : QByteArray("99999999999999999999"));
        }
        }
    }

    QList<QByteArray> seeds;
    std::mt19937 random;
};

QList<QByteArray> seedsOf(const QString& target)
{
    QList<QByteArray> seeds;
    QDirIterator files(QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/fuzz/") + target, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) seeds << file.readAll();
    }
    return seeds;
}

int runs()
{
    const int asked = qEnvironmentVariableIntValue("VELMORA_FUZZ_RUNS");
    return asked > 0 ? asked : 3000;
}

// Feeds a target its mutated inputs; check returns an empty text when the answer keeps the reader's promises.
void fuzz(const QString& target, const std::function<QString(const QByteArray&)>& check, int count = runs())
{
    const QList<QByteArray> seeds = seedsOf(target);
    QVERIFY2(!seeds.isEmpty(), qPrintable(QStringLiteral("no seeds for ") + target));
    Mutator mutator(seeds, qHash(target));
    // The seeds themselves first: they must read as they are.
    QList<QByteArray> inputs = seeds;
    for (int i = 0; i < count; ++i)
        inputs << mutator.Next();
    for (const QByteArray& input : inputs) {
        const QString problem = check(input);
        if (problem.isEmpty()) continue;
        QFile kept(QDir::current().filePath(QStringLiteral("fuzz-failure-%1.bin").arg(target)));
        if (kept.open(QIODevice::WriteOnly)) kept.write(input);
        QFAIL(qPrintable(QStringLiteral("%1 (input kept in %2)").arg(problem, kept.fileName())));
    }
}

} // namespace

class TestFuzz : public QObject
{
    Q_OBJECT
private slots:
    void contentsDocument();
    void packageFile();
    void refreshAnswer();
    void viewingRecords();
    void examStartAnswer();
    void storedSettings();
    void mediaHeader();
    void examResult();
    void subtitleFile();
};

void TestFuzz::contentsDocument()
{
    const QString folder = QStringLiteral("/course");
    fuzz(QStringLiteral("contents"), [&](const QByteArray& input) -> QString {
        const QJsonArray contents = CourseDocument::parseArray(input);
        const CourseContents read = CourseContents::Read(contents, QJsonObject(), folder);
        // Every row names a segment or an entry that exists; every gate names an entry.
        for (const CourseContents::Row& row : read.rows) {
            const int size = row.segment ? read.segments.size() : read.entries.size();
            if (row.index < 0 || row.index >= size)
                return QStringLiteral("a row points outside the contents");
        }
        for (const CourseEntry& entry : read.entries) {
            if (entry.gate >= read.entries.size()) return QStringLiteral("a gate points past the entries");
            if (entry.duration < 0) return QStringLiteral("a negative duration");
            for (const auto& chapter : entry.chapters)
                if (chapter.second < 0) return QStringLiteral("a chapter starts before the lesson");
        }
        CourseDocument::listing(contents);
        return QString();
    });
}

void TestFuzz::packageFile()
{
    fuzz(QStringLiteral("package"), [](const QByteArray& input) -> QString {
        const CoursePackage package = CoursePackage::Read(input);
        if (!package.Valid())
            return package.courses.isEmpty() ? QString() : QStringLiteral("refused with courses");
        if (package.lid.size() != 12) return QStringLiteral("a package identifier that is not 12 bytes");
        for (const CoursePackage::Course& course : package.courses)
            if (course.cid.size() != 12) return QStringLiteral("a course identifier that is not 12 bytes");
        return QString();
    });
}

void TestFuzz::refreshAnswer()
{
    fuzz(QStringLiteral("refresh"), [](const QByteArray& input) -> QString {
        const CourseSync::Reply reply = CourseSync::ReadReply(input, 1700000000123);
        if (reply.stamp < 0) return QStringLiteral("a negative stamp");
        if (!reply.hasCourse && (!reply.info.isEmpty() || !reply.data.isEmpty()))
            return QStringLiteral("documents without a course");
        return QString();
    });
}

void TestFuzz::viewingRecords()
{
    // "<id> first last first last ...": hostile identifiers and boundaries for the record builders.
    fuzz(QStringLiteral("records"), [](const QByteArray& input) -> QString {
        const QList<QByteArray> words = input.simplified().split(' ');
        const QByteArray id = QByteArray::fromHex(words.value(0));
        QVector<UploadRecords::Span> spans;
        for (int i = 1; i + 1 < words.size(); i += 2)
            spans.append({words[i].toDouble(), words[i + 1].toDouble()});
        const UploadRecords::Built payload = UploadRecords::ViewingPayload(id, spans);
        if (!payload.Valid())
            return payload.bytes.isEmpty() ? QString() : QStringLiteral("refused with bytes");
        if (payload.bytes.size() != 12 + 4 * spans.size())
            return QStringLiteral("a payload of the wrong length");
        const UploadRecords::Built record = UploadRecords::Envelope(-1, id, id, payload.bytes);
        if (!record.Valid())
            return QStringLiteral("a valid payload refused: ") + UploadRecords::ProblemText(record.problem);
        if (record.bytes.size() != 2 + 36 + payload.bytes.size())
            return QStringLiteral("an envelope of the wrong length");
        return QString();
    });
}

void TestFuzz::examStartAnswer()
{
    fuzz(QStringLiteral("settings"), [](const QByteArray& input) -> QString {
        return UploadRecords::Wait(input) < 0 ? QStringLiteral("a negative wait") : QString();
    });
}

void TestFuzz::storedSettings()
{
    TestData data;
    QVERIFY(data.openDatabase());
    // Durability is not what this target checks, and a flush per stored key would make it the slowest test.
    QVERIFY(QSqlQuery().exec(QStringLiteral("PRAGMA synchronous=OFF")));
    const QStringList keys = Settings::Keys();
    int next = 0;
    fuzz(
        QStringLiteral("settings"),
        [&](const QByteArray& input) -> QString {
            QSqlQuery put;
            put.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
            put.addBindValue(keys.at(next++ % keys.size()));
            put.addBindValue(input);
            if (!put.exec()) return QStringLiteral("the value could not be stored");
            Settings first;
            if (first.pcache < 1 || first.pcache > 100) return QStringLiteral("pcache outside 1..100");
            if (first.vquality < 1 || first.vquality > 3) return QStringLiteral("vquality outside 1..3");
            // What is read, written back and read again stays the same.
            for (const QString& key : keys)
                first.Store(key);
            Settings second;
            if (second.pcache != first.pcache || second.prate != first.prate || second.pgain != first.pgain ||
                second.plang != first.plang || second.adevice != first.adevice ||
                second.asample != first.asample || second.dlfrom != first.dlfrom ||
                second.dltill != first.dltill)
                return QStringLiteral("a value changed on its way through the database");
            return QString();
        },
        qMax(1, runs() / 10)); // each input goes through the database
}

void TestFuzz::mediaHeader()
{
    // The seeds are headers of kinds 0 to 3 for this package and entry, each followed by media bytes.
    const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
    const QByteArray entry = QByteArray::fromHex("fedcba9876543210fedcba98");
    fuzz(QStringLiteral("header"), [&](const QByteArray& input) -> QString {
        // What the engine reads of a stored file: its first bytes, up to the longest header.
        const QByteArray start = input.left(MediaFile::longestHeader);
        const MediaFile::Header read = MediaFile::readHeader(start, lid, entry);
        if (start.size() < MediaFile::shortestHeader)
            return read.error == 12 ? QString() : QStringLiteral("a short file not refused as short");
        if (read.error != 0) return QString();
        if (!MediaFile::isKnownKind(read.kind)) return QStringLiteral("an unknown kind accepted");
        if (read.length != MediaFile::headerLength(read.kind)) return QStringLiteral("a wrong header length");
        if (read.kind != int(static_cast<signed char>(start[0])))
            return QStringLiteral("a kind its first byte does not name");
        const int at = MediaFile::identificationOffset(read.kind);
        if (at >= 0 && start.mid(at, 24) != lid + entry)
            return QStringLiteral("another package's or entry's file accepted");
        return QString();
    });
}

void TestFuzz::examResult()
{
    // The questions of an exam as its document gives them; every question answered with its first option.
    const QByteArray exam = QByteArray::fromHex("5f1e0c2a9b3d4e5f6a7b8c90");
    const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
    fuzz(QStringLiteral("exam"), [&](const QByteArray& input) -> QString {
        const QJsonArray questions = CourseDocument::parseArray(input);
        QVector<UploadRecords::Answer> answers;
        int identified = 0;
        for (const QJsonValue& question : questions) {
            const QByteArray id = CourseDocument::readId(question.toObject().value(QLatin1String("_id")));
            if (id.size() == UploadRecords::idLength) ++identified;
            answers.append({id, 0});
        }
        const UploadRecords::Built payload = UploadRecords::ExamResultPayload(exam, answers.size(), answers);
        if (!payload.Valid()) return QStringLiteral("a result of a valid exam refused");
        if (payload.bytes.size() != 13 + 13 * identified)
            return QStringLiteral("a result of the wrong length");
        const UploadRecords::Built record = UploadRecords::Envelope(-2, lid, lid, payload.bytes);
        if (!record.Valid())
            return QStringLiteral("a result refused by its envelope: ") +
                   UploadRecords::ProblemText(record.problem);
        return QString();
    });
}

void TestFuzz::subtitleFile()
{
    fuzz(QStringLiteral("subtitles"), [](const QByteArray& input) -> QString {
        const SubtitleTrack track = SubtitleTrack::Read(input);
        const QVector<SubtitleCue>& cues = track.Cues();
        QVector<qint64> moments{-1, 0};
        for (int i = 0; i < cues.size(); ++i) {
            const SubtitleCue& cue = cues[i];
            if (cue.startMs < 0 || cue.endMs <= cue.startMs) return QStringLiteral("a cue that never shows");
            if (cue.text.trimmed().isEmpty()) return QStringLiteral("a cue without text");
            for (const SubtitleSpan& span : cue.spans)
                if (span.start < 0 || span.length <= 0 || span.start + span.length > cue.text.size())
                    return QStringLiteral("a span outside its text");
            if (i > 0 && cues[i - 1].startMs > cue.startMs) return QStringLiteral("cues out of order");
            if (i % 7 == 0) moments << cue.startMs - 1 << cue.startMs << cue.endMs - 1 << cue.endMs;
        }
        for (qint64 ms : moments) {
            QVarLengthArray<int, 4> shown;
            track.At(ms, shown);
            // Cues() order and file order differ for a file out of order, so the two are compared as sets.
            QVector<int> found(shown.cbegin(), shown.cend());
            std::sort(found.begin(), found.end());
            QVector<int> scanned;
            for (int i = 0; i < cues.size(); ++i)
                if (cues[i].startMs <= ms && ms < cues[i].endMs) scanned << i;
            if (found != scanned) return QStringLiteral("At(%1) differs from a scan of the cues").arg(ms);
        }
        return QString();
    });
}

QTEST_GUILESS_MAIN(TestFuzz)
#include "tst_fuzz.moc"
