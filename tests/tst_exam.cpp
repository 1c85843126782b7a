#include "BuildProfile.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "exam/BLoad.h"
#include "exam/ExamRules.h"
#include "exam/LImage.h"
#include "exam/MExam.h"
#include "exam/WQuestion.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/WMain.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "store/UserRecords.h"
#include "support/Dialogs.h"
#include "support/PlantedPictures.h"
#include "support/SoundTestMain.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "text/MText.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>

// The attempts() table has columns of these types. Qt Test carries column values in QVariant,
// which needs the types known to the meta-type system.
Q_DECLARE_METATYPE(CourseEntry)
Q_DECLARE_METATYPE(QVector<int>)

namespace {
// Raw ids of 12 bytes, written as 24 hex digits. The database takes the bytes, while serveCourse()
// turns them back to hex for the path of the served file.
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
// Given both to the served course and to the stored one, so the two copies carry the same stamp.
const qint64 serviceStamp = 1700000000123;
// The fixed "now", in seconds, for tests that check waits. Expected times are worked out from it,
// so they don't depend on when the tests run.
const qint64 failedAt = 1800000000;
// Kept as hex text because course JSON and the service's records use that form. Where the page or
// the database needs bytes, the tests convert it with fromHex().
const QString examId = QStringLiteral("e00000000000000000000001");

// Makes one question as it stands in course JSON. Option 0 is the right answer throughout these
// tests, so the expected scores depend on "right" staying first in the list.
QJsonObject question(int n, bool picture = false)
{
    QJsonObject q{{"_id", QStringLiteral("c0000000000000000000000%1").arg(n)},
                  {"desc", QStringLiteral("Question %1?").arg(n)},
                  {"opts", QJsonArray{"right", "wrong", "also wrong", "not this"}}};
    // The name is relative to the pictures folder the page is given with SetFolder().
    if (picture) q.insert(QStringLiteral("img"), QStringLiteral("q%1.png").arg(n));
    return q;
}

// An exam entry as the contents page hands it over.
CourseEntry examEntry(int questions, int mark, int wait = 0, int time = 0, bool online = false)
{
    // The mark is a percentage; wait and time are in minutes. Zero for any of them means that
    // condition doesn't apply: examEntry(1, 0) has no conditions to show. The entry isn't marked
    // passed here; tests that need that set it themselves.
    CourseEntry exam;
    exam.kind = CourseEntry::Exam;
    exam.type = QStringLiteral("exm");
    // Both forms of the id must name the same exam. A test that needs a second exam on the same
    // page changes id, since that is what tells the page it has a different one.
    exam.id = QByteArray::fromHex(examId.toLatin1());
    exam.idWritten = examId;
    exam.title = QStringLiteral("Final Quiz");
    exam.mark = mark;
    exam.wait = wait;
    exam.time = time;
    exam.online = online;
    // Numbering starts at 1, so the question at index 0 is "Question 1?".
    for (int i = 1; i <= questions; ++i)
        exam.questions.append(question(i));
    return exam;
}

// Chooses option i of each question (-1 leaves it unanswered).
void answer(MExam& page, const QVector<int>& options)
{
    // Button ids follow the order of the options in the JSON, not the shuffled cells, so 0 picks
    // the right option wherever it is drawn. The list may be shorter than the exam, but not
    // longer. Questions past its end keep what they have.
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i) >= 0) page.Questions().at(i)->Answers()->button(options.at(i))->setChecked(true);
}

// The user ends the attempt: "End exam", then "End anyway" when it asks about questions left unanswered.
void endAttempt(MExam& page)
{
    // With every question answered no dialog opens and the loop finds nothing to press. The button
    // is looked up by its translated caption, so this also works while a translator is installed.
    page.EndButton()->Clicked();
    for (WDialog* dialog : Dialogs::Open())
        if (QPushButton* anyway = Dialogs::Button(dialog, QCoreApplication::translate("MExam", "End Anyway")))
            anyway->click();
}

// Makes a timer tick without waiting. QTimer's timeout is a private signal that other code can't
// emit directly, so it is invoked by name. The timer needn't be active, and its interval plays no
// part.
void fire(QTimer* timer, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(timer, "timeout");
}

// Reads the time of failure from which a retake wait is counted. The result is a null QVariant
// when the exam has no such row, which the tests take as "no wait stored".
QVariant storedWait(const QByteArray& id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Records queued and not yet accepted; a record is queued before it is sent.
int uploadRows()
{
    // A failed query gives -1, which can't be mistaken for an empty queue.
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM uploads"));
    return q.next() ? q.value(0).toInt() : -1;
}

// Gives the bytes that serveCourse() stores in the data column of the course.
QByteArray compact(const QJsonArray& value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Compact);
}

// The passed mark of the entry's row on the contents page: null when the row has none shown.
QLabel* passedMark(Win& win, const QByteArray& id)
{
    // Visibility is asked relative to the row, so a row that is itself scrolled away or in a
    // hidden panel still reports its mark. The first row with the id decides.
    for (WContent* row : win.Side()->Contents()->Rows()->findChildren<WContent*>()) {
        if (row->entry.id != id) continue;
        auto* mark = row->findChild<QLabel*>(QStringLiteral("passed"));
        return mark && mark->isVisibleTo(row) ? mark : nullptr;
    }
    return nullptr;
}

QColor colourOf(QLabel* label)
{
    // Style sheet colours reach the palette when a widget is polished, which otherwise waits until
    // it is first shown. Without this the label could still report its default colour.
    label->ensurePolished();
    return label->palette().color(label->foregroundRole());
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // The served file lies several folders deep, and QFile doesn't create missing folders. A write
    // that stores fewer bytes than asked counts as failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool addCourse(const QString& path, const QByteArray& data)
{
    // Uses the default database connection, which init() has opened. The values are bound by
    // position and must keep the order of the question marks; info is a literal and takes none.
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO courses (lid, cid, info, path, data, sync) VALUES (?, ?, '{}', ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(path);
    q.addBindValue(data);
    q.addBindValue(serviceStamp);
    return q.exec();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and takes the rows for a test
// from the slot of the same name ending in _data. Helpers therefore belong under plain "private",
// or they would be run as tests.
class TestExam : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before everything else. If it fails, none of the tests run.
    void initTestCase();
    // Runs before each test and, in a test with data, before each row; cleanup() runs after it in
    // the same way. Nothing stored by one row is there for the next.
    void init();
    void cleanup();

    // The page alone.
    void headTitleAndConditions();
    void pageFollowsTheInterfaceLanguage_data();
    void pageFollowsTheInterfaceLanguage();
    void countsTakeTheLanguagesPluralForm_data();
    void countsTakeTheLanguagesPluralForm();
    void questionNumberStandsWhereItsTextBegins_data();
    void questionNumberStandsWhereItsTextBegins();
    void examWithoutQuestionsOffersNoStart();
    void questionsShuffleTheirOptionsIntoTheGrid();
    void questionPictureKeepsItsAspect();
    void questionsAndOptionsShowOnlyTheCoursesPictures();
    void attempts_data();
    void attempts();
    void timeLimitEndsTheAttemptAfterTheLastSecond();
    void unansweredQuestionsAreAskedAboutFirst();
    void clickingAnOptionsTextChoosesIt();
    void keysStartTheExamAndChooseAnswers();
    void failedRetakeOfAPassedExamSaysThePassStands();
    void reopeningClearsAnswersAndKeepsTheResult();
    void resultIsInViewWhenTheAttemptEnds_data();
    void resultIsInViewWhenTheAttemptEnds();
    void waitCountedDownAcrossARestart();
    void onlineStartAnswers_data();
    void onlineStartAnswers();
    void lateStartAnswerIsIgnored();

    // The page in the window, with the stand-in service.
    void onlineStartAsksTheService_data();
    void onlineStartAsksTheService();
    void resultsReachTheServiceAndPassingUnlocks();
    void attemptCannotBeLeft();
    void nothingCoversTheControlsAtAnySize();
    void resultRefusedReachesTheServiceAfterARestart();

private:
    void startService(const QJsonObject& settings = {});
    // The course as the service has it and as it is stored already.
    void serveCourse(const QJsonArray& contents);
    // Returns once the course is loaded and its contents panel can be used.
    void openCourse(Win& win);
    // The exam results among the requests the service has recorded. Results it refused are
    // included, so this counts sendings, not acceptances.
    QJsonArray examResults();

    // The fixture is held by pointer so that init() can build it and cleanup() can take it down in
    // a chosen order. The database belongs to this object and outlives the others.
    TestData* data = nullptr;
    Settings* settings = nullptr;
    QTemporaryDir* root = nullptr;
    // Holds the course folder. Removing it removes whatever a test left there.
    QTemporaryDir* library = nullptr;
    // Null unless the test called startService(); the tests of the page alone do without it.
    StandIn* service = nullptr;
    QString courseFolder;
};

void TestExam::initTestCase()
{
    // Comes first because the translations, under :/qm/, are read from the resources.
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    // The tests check colours and sizes that depend on the program's style sheet, so it is set for
    // the whole application before any widget exists.
    qApp->setStyleSheet(Startup::StyleSheet());
    // The window tests send the program's requests through a local proxy that has to read and
    // answer them, which takes a plain http address.
    QVERIFY2(QString::fromLatin1(Profile::ServiceUrl).startsWith(QLatin1String("http://")),
             "the exam tests need the loopback build profile (tools/build.sh)");
}

void TestExam::init()
{
    // The database has to be open before anything that reads or writes it. The tests insert
    // courses and read waits and uploads through this same connection.
    data = new TestData;
    QVERIFY(data->openDatabase());
    settings = new Settings;
    settings->plang = QStringLiteral("English");
    root = new QTemporaryDir;
    library = new QTemporaryDir;
    // Only the path is made here. It goes into the course's database row, so it must stay the same
    // for the whole test.
    courseFolder = QDir(library->path()).filePath(QStringLiteral("course"));
}

// Also runs after a test that stopped halfway, so it assumes nothing about how far the test got.
// Deleting a null service is harmless, and setting each pointer to null keeps a later call from
// deleting it twice.
void TestExam::cleanup()
{
    // A test that failed while a dialog was open would otherwise leave it for the next one, whose
    // checks count the open dialogs.
    Dialogs::CloseAll();
    delete service;
    service = nullptr;
    // Done even when no service was started, so that later requests don't go to a proxy that no
    // longer exists.
    StandIn::clearProxy();
    delete settings;
    settings = nullptr;
    delete root;
    root = nullptr;
    delete library;
    library = nullptr;
    // Last, since the objects above were made and used while its database was open.
    delete data;
    data = nullptr;
}

// ---- The page ----

void TestExam::headTitleAndConditions()
{
    MExam page;
    page.resize(800, 600);
    // Mark 50, a wait of 90 minutes and a limit of 5. The wait is shown in whole hours: 90 / 60 =
    // 1.5 becomes 2, which the retake text below expects.
    CourseEntry exam = examEntry(2, 50, 90, 5);
    exam.prerequisite = true;
    // Markup in a title must appear as typed. The label holds rich text, so the angle brackets
    // have to arrive in it escaped.
    exam.title = QStringLiteral("Final <b>Quiz</b>");
    page.Show(exam);
    QCOMPARE(page.layoutDirection(), Qt::RightToLeft);
    const QList<QLabel*> labels = page.Content()->findChildren<QLabel*>();
    // The title is the lower-case search copy, as plain text.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text().contains(QStringLiteral("final &lt;b&gt;quiz&lt;/b&gt;"));
    }));
    QLabel* feature = page.Content()->findChild<QLabel*>(QStringLiteral("feature"));
    QVERIFY(feature);
    // U+200F is the right-to-left mark. It keeps a line that mixes Persian words, digits and
    // symbols in right-to-left order.
    QVERIFY(feature->text().contains(QChar(0x200F) + QStringLiteral("<span")));
    QVERIFY(feature->text().contains(QStringLiteral("حداقل درصد صحیح: 50")));
    QVERIFY(feature->text().contains(QStringLiteral("مدت آزمون: 5 دقیقه")));
    QVERIFY(feature->text().contains(QStringLiteral("شرکت مجدد: 2 ساعت")));
    QVERIFY(feature->text().contains(QChar(0xE001)));
    // U+E004 is the character the contents page shows for a passed exam. This entry isn't passed,
    // so it must be absent.
    QVERIFY(!feature->text().contains(QChar(0xE004)));
    QVERIFY(page.StartButton()->isVisibleTo(&page));
    QCOMPARE(page.StartButton()->Caption()->text(), QStringLiteral("Start Exam"));
    QVERIFY(page.QuestionsBox()->isHidden());
    QVERIFY(page.Timer()->isHidden());
    // The countdown is placed from the bottom of the page: at a height of 600 its top is at 552.
    QCOMPARE(page.Timer()->pos(), QPoint(18, page.height() - 48));

    // Nothing to say: no conditions label.
    CourseEntry plain = examEntry(1, 0);
    // Needs an id of its own. For the id it already has, Show() keeps the page it built and would
    // leave the old conditions label in place.
    plain.id = QByteArray::fromHex("e00000000000000000000002");
    page.Show(plain);
    QVERIFY(page.Content()->findChild<QLabel*>(QStringLiteral("feature")) == nullptr);
}

void TestExam::pageFollowsTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("duration");
    QTest::newRow("English") << "English" << true << "Duration: 5 minutes";
    // The Persian interface shows exactly what the page showed before it had translations.
    QTest::newRow("Farsi") << "Farsi" << false << QStringLiteral("مدت آزمون: 5 دقیقه");
}

void TestExam::pageFollowsTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QFETCH(QString, duration);
    // Taken before a translator is installed, so it holds the texts written in the source. The
    // Farsi row must reproduce it exactly.
    QString untranslated;
    {
        MExam plain;
        plain.Show(examEntry(3, 60, 120, 5));
        untranslated = plain.findChild<QLabel*>(QStringLiteral("feature"))->text();
    }
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translation);
    // A failed check returns from the test at once, so the translator is removed by a guard. The
    // guard is declared after the translator and therefore runs before the translator is
    // destroyed.
    auto restore = qScopeGuard([&translation] { QCoreApplication::removeTranslator(&translation); });
    // The page takes its direction from this setting, not from the installed translation, so the
    // two are set together.
    settings->ltr = ltr;
    auto back = qScopeGuard([this] { settings->ltr = false; });

    MExam page;
    page.Show(examEntry(3, 60, 120, 5));
    QCOMPARE(page.layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
    const QString conditions = page.findChild<QLabel*>(QStringLiteral("feature"))->text();
    QVERIFY2(conditions.contains(duration), qPrintable(conditions));
    // Only the Persian text can equal the untranslated one, because the conditions are written in
    // Persian in the source.
    if (!ltr) QCOMPARE(conditions, untranslated);
    // A question keeps the direction of its own words in either interface, and its number reads before it:
    // these questions are English.
    bool numbered = false;
    // U+200E is the left-to-right mark. Placed before "1. ", it keeps the number at the left of an
    // English question even on a right-to-left page.
    for (QLabel* label : page.Questions().at(0)->findChildren<QLabel*>())
        numbered = numbered || label->text().contains(QString(QChar(0x200E)) + QStringLiteral("1. "));
    QVERIFY(numbered);
    page.StartButton()->Clicked();
    // Option 1 is wrong in each question, which gives "0 of 3". All three are answered, so ending
    // the attempt asks nothing.
    answer(page, {1, 1, 1});
    endAttempt(page);
    QVERIFY(page.Result()->text().contains(ltr ? QStringLiteral("0 of 3 answers right")
                                               : QStringLiteral("پاسخ صحیح به 0 از 3 سوال")));
}

void TestExam::countsTakeTheLanguagesPluralForm_data()
{
    // The same number of minutes is used as a wait and as a duration. A wait is rounded to its
    // largest unit: 61 minutes read "1 hour", 90 read "2 hours" and 2160 (1.5 days) read "2 days".
    // A duration stays in minutes.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("duration");
    QTest::newRow("English, one") << "English" << 1 << "1 minute"
                                  << "Duration: 1 minute";
    QTest::newRow("English, two") << "English" << 2 << "2 minutes"
                                  << "Duration: 2 minutes";
    QTest::newRow("English, an hour") << "English" << 61 << "1 hour"
                                      << "Duration: 61 minutes";
    QTest::newRow("English, hours") << "English" << 90 << "2 hours"
                                    << "Duration: 90 minutes";
    QTest::newRow("English, a day") << "English" << 1441 << "1 day"
                                    << "Duration: 1441 minutes";
    QTest::newRow("English, days") << "English" << 2160 << "2 days"
                                   << "Duration: 2160 minutes";
    QTest::newRow("Farsi, one") << "Farsi" << 1 << QStringLiteral("1 دقیقه")
                                << QStringLiteral("مدت آزمون: 1 دقیقه");
    QTest::newRow("Farsi, days") << "Farsi" << 2160 << QStringLiteral("2 روز")
                                 << QStringLiteral("مدت آزمون: 2160 دقیقه");
}

void TestExam::countsTakeTheLanguagesPluralForm()
{
    QFETCH(QString, language);
    QFETCH(int, minutes);
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translation);
    auto restore = qScopeGuard([&translation] { QCoreApplication::removeTranslator(&translation); });
    // QTEST compares with the "wait" column of the current row and names that column when it
    // fails.
    QTEST(ExamRules::waitText(minutes), "wait");
    QFETCH(QString, duration);
    // Only the duration is set, so it is the last condition in the text. Matching through to the
    // closing tag tells "1 minute" from "1 minutes".
    const QString conditions = ExamRules::conditionsText(false, false, 0, minutes, 0);
    QVERIFY2(conditions.endsWith(QStringLiteral(" ") + duration + QStringLiteral("</span>")),
             qPrintable(conditions));
}

// Rendered, a question's number stands where its own text begins (left of an English question, right of a
// Persian one) in either interface, and so does an option's circle.
void TestExam::questionNumberStandsWhereItsTextBegins_data()
{
    // Covers both interface directions with both text directions. One Persian text has no
    // paragraph tag, so plain text and markup are both tried.
    QTest::addColumn<bool>("interfaceLtr");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("textLtr");
    QTest::newRow("English in English") << true << "<p>Which one?</p>" << true;
    QTest::newRow("English in Persian") << false << "<p>Which one?</p>" << true;
    QTest::newRow("Persian in Persian") << false << QStringLiteral("<p>کدام یک؟</p>") << false;
    QTest::newRow("Persian in English") << true << QStringLiteral("کدام یک؟") << false;
}

void TestExam::questionNumberStandsWhereItsTextBegins()
{
    QFETCH(bool, interfaceLtr);
    QFETCH(QString, text);
    QFETCH(bool, textLtr);
    settings->ltr = interfaceLtr;
    auto back = qScopeGuard([this] { settings->ltr = false; });
    // A fixed seed gives the same shuffle on each run. The question is built directly, without a
    // page, so its number can be 3 while it stands alone.
    QRandomGenerator random(7);
    WQuestion question(QJsonObject{{"_id", "c00000000000000000000001"},
                                   {"desc", text},
                                   {"opts", QJsonArray{text, text, text, text}}},
                       3, QDir(library->path()), random);
    // Takes the first label found in the question, which has to be the question's own text and not
    // that of an option.
    QLabel* label = question.findChild<QLabel*>();
    // The label's text is laid out as a document, because direction is a property of the rendered
    // line and can't be read from the markup.
    QTextDocument document;
    document.setHtml(label->text());
    QTextBlock line = document.begin();
    // Blocks without visible text can precede the first line. If there is no other kind, the loop
    // ends on an invalid block and the next check fails.
    while (line.isValid() && line.text().trimmed().isEmpty())
        line = line.next();
    QVERIFY(line.isValid());
    QVERIFY2(line.text().contains(QStringLiteral("3. ")), qPrintable(line.text()));
    QCOMPARE(line.textDirection(), textLtr ? Qt::LeftToRight : Qt::RightToLeft);
    // The circle stands before an option's words too.
    QCOMPARE(question.Answers()->button(0)->parentWidget()->layoutDirection(),
             textLtr ? Qt::LeftToRight : Qt::RightToLeft);
}

void TestExam::examWithoutQuestionsOffersNoStart()
{
    MExam page;
    // With no questions there is nothing to attempt, whatever the mark.
    page.Show(examEntry(0, 50));
    QVERIFY(page.StartButton()->isHidden());
    QVERIFY(page.EndButton()->isHidden());
    QVERIFY(!page.Running());
}

void TestExam::questionsShuffleTheirOptionsIntoTheGrid()
{
    MExam page;
    page.Show(examEntry(12, 50));
    QCOMPARE(page.Questions().size(), 12);
    // The dotted line is between questions.
    QCOMPARE(page.Questions().at(0)->objectName(), QString());
    QCOMPARE(page.Questions().at(1)->objectName(), QStringLiteral("question"));
    // Gathers, over all questions, the cells in which the right option landed.
    QSet<int> cellsOfTheRightOption;
    for (WQuestion* q : page.Questions()) {
        QCOMPARE(q->Answers()->buttons().size(), 4);
        QVERIFY(q->Answers()->exclusive());
        // The cells belong to the layout, not to the buttons, so the grid itself is asked where
        // each option stands.
        auto* grid = qobject_cast<QGridLayout*>(q->findChild<QWidget*>(QStringLiteral("answers"))->layout());
        QVERIFY(grid);
        QSet<int> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            QVERIFY(row < 2 && column < 2);
            // Numbers the 2 by 2 cells from 0 to 3; row 1, column 0 is cell 2. Four different
            // numbers prove that no two options share a cell.
            cells << row * 2 + column;
            QWidget* option = grid->itemAt(i)->widget();
            // The label of the right option is named "answer". The review after a pass colours it
            // green through that name.
            if (option->findChild<QLabel*>(QStringLiteral("answer")))
                cellsOfTheRightOption << row * 2 + column;
        }
        QCOMPARE(cells.size(), 4);
    }
    // Twelve questions all with the right option in the same cell would be a shuffle that does not shuffle.
    QVERIFY(cellsOfTheRightOption.size() > 1);
}

void TestExam::questionPictureKeepsItsAspect()
{
    QTemporaryDir pictures;
    // Four times as wide as high, so a picture drawn 360 wide has to be 90 high.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(pictures.filePath(QStringLiteral("q1.png"))));
    MExam page;
    page.SetFolder(QDir(pictures.path()));
    CourseEntry exam = examEntry(0, 0);
    // Only q1.png exists: question 2 names a file that isn't there, and the third question a path
    // that leaves the folder.
    exam.questions = QJsonArray{question(1, true), question(2, true)};
    QJsonObject escaping = question(3);
    escaping.insert(QStringLiteral("img"), QStringLiteral("../q1.png"));
    exam.questions.append(escaping);
    page.resize(600, 400);
    page.Show(exam);
    page.StartButton()->Clicked();
    page.show();
    LImage* shown = page.Questions().at(0)->Image();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), QStringLiteral("image"));
    QCOMPARE(shown->PictureWidth(), 400);
    // The picture gets its width from the layout, which may run only after the page is shown.
    QTRY_VERIFY(shown->width() > 0);
    QCOMPARE(shown->height(), shown->width() * 100 / 400);
    // A missing picture and one outside the pictures folder give an empty picture, not a failure.
    QCOMPARE(page.Questions().at(1)->Image()->PictureWidth(), 0);
    QCOMPARE(page.Questions().at(2)->Image()->PictureWidth(), 0);
}

void TestExam::questionsAndOptionsShowOnlyTheCoursesPictures()
{
    QTemporaryDir pictures, elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("red.png"));
    const QString inside = QDir(pictures.path()).filePath(QStringLiteral("green.png"));
    // The two planted pictures can be told apart by their pixels, so a grab of a label shows which
    // of them was drawn.
    QVERIFY(PlantedPictures::Write(outside, PlantedPictures::outside));
    QVERIFY(PlantedPictures::Write(inside, PlantedPictures::inside));
    // Both sources are full paths, so the one that may be shown is told from the other by its
    // folder and not by how it is written.
    const QString html = QStringLiteral("<img src=\"%1\"> or <img src=\"%2\">").arg(outside, inside);
    MExam page;
    page.SetFolder(QDir(pictures.path()));
    CourseEntry exam = examEntry(0, 0);
    QJsonObject asked = question(1);
    asked.insert(QStringLiteral("desc"), html);
    asked.insert(QStringLiteral("opts"), QJsonArray{html, html, html, html});
    exam.questions = QJsonArray{asked};
    page.resize(900, 700);
    page.Show(exam);
    page.StartButton()->Clicked();
    page.show();
    const QList<QLabel*> labels = page.Questions().at(0)->findChildren<QLabel*>();
    QVERIFY(labels.size() >= 5); // the question and its four options
    int drawn = 0;
    for (QLabel* label : labels) {
        // Only rich text labels can draw an image from markup; the others would just lower the
        // count.
        if (label->textFormat() != Qt::RichText) continue;
        const QImage shown = label->grab().toImage();
        QCOMPARE(PlantedPictures::Count(shown, PlantedPictures::outside), 0);
        // Adds one for a label that shows the permitted picture. A few stray pixels don't count;
        // the picture must fill more than 100. The question and its four options make the expected
        // 5.
        drawn += PlantedPictures::Count(shown, PlantedPictures::inside) > 100;
    }
    QCOMPARE(drawn, 5);
}

void TestExam::attempts_data()
{
    QTest::addColumn<CourseEntry>("exam");
    QTest::addColumn<QVector<int>>("answers");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<int>("recordSize"); // -1: no record
    QTest::addColumn<QString>("retake"); // the retake label's count after the attempt; empty: none
    // Online and with a wait, yet already passed. It proves that an earlier pass switches off the
    // question to the service, the record and the wait.
    CourseEntry passedBefore = examEntry(3, 67, 30, 0, true);
    passedBefore.passed = true;
    // 2 of 3 is 66.7 percent, which has to count as 67 to reach the mark. The record is 12 bytes
    // of exam id, 1 byte, and 13 for each answered question: 12 + 1 + 2 * 13 = 39.
    QTest::newRow("2 of 3 with mark 67 passes, unanswered left out")
        << examEntry(3, 67, 30) << QVector<int>{0, 0, -1} << true << 39 << QString();
    // 1 of 3 is 33.3 percent and must stay below 34. The label writes seconds without a leading
    // zero, hence "30:0".
    QTest::newRow("1 of 3 with mark 34 fails offline: no record, the wait runs")
        << examEntry(3, 34, 30) << QVector<int>{0, 1, 2} << false << -1 << QStringLiteral("30:0");
    // An online failure is reported, unlike an offline one. Three answers give 52 bytes, and with
    // a wait of 0 the exam can be retaken at once.
    QTest::newRow("failed online: a record")
        << examEntry(3, 34, 0, 0, true) << QVector<int>{0, 1, 2} << false << 12 + 1 + 3 * 13 << QString();
    // Nothing answered leaves the fixed part of the record alone, 12 + 1 bytes.
    QTest::newRow("mark 0 passes without answers")
        << examEntry(3, 0, 30) << QVector<int>{-1, -1, -1} << true << 13 << QString();
    QTest::newRow("passed before: local, no record, no wait")
        << passedBefore << QVector<int>{1, 1, 1} << false << -1 << QString();
}

void TestExam::attempts()
{
    QFETCH(CourseEntry, exam);
    QFETCH(QVector<int>, answers);
    QFETCH(bool, passed);
    QFETCH(int, recordSize);
    QFETCH(QString, retake);
    MExam page;
    // The stored time of failure is compared exactly below, which only a clock that stands still
    // allows.
    page.SetClock([] { return failedAt; });
    QSignalSpy asked(&page, &MExam::StartRequested);
    QSignalSpy finished(&page, &MExam::Finished);
    page.Show(exam);
    page.StartButton()->Clicked();
    // Online exams not yet passed ask first; the answer lets this one start.
    if (exam.online && !exam.passed) {
        QCOMPARE(asked.size(), 1);
        QVERIFY(page.StartButton()->Busy());
        // Plays the part of the service: no error and no seconds to wait. Without this answer the
        // attempt wouldn't begin.
        page.Answered(exam.id, 0, 0);
    }
    QVERIFY(page.Running());
    QVERIFY(page.QuestionsBox()->isVisibleTo(&page));
    QVERIFY(page.EndButton()->isVisibleTo(&page));
    QVERIFY(page.StartButton()->isHidden());
    answer(page, answers);
    endAttempt(page);
    QVERIFY(!page.Running());
    QVERIFY(page.EndButton()->isHidden());
    QVERIFY(page.Result()->isVisibleTo(&page));
    // A pass is recognised by its green in the result text, which doesn't depend on the wording.
    QCOMPARE(page.Result()->text().contains(QStringLiteral("#098")), passed);

    // At most one record leaves the page for an attempt, and none when recordSize is -1.
    QCOMPARE(finished.size(), recordSize < 0 ? 0 : 1);
    if (recordSize >= 0) {
        // Finished carries the record as its second argument and whether the attempt passed as its
        // third.
        const QByteArray record = finished.first().at(1).toByteArray();
        QCOMPARE(record.size(), recordSize);
        QCOMPARE(record.left(12), exam.id);
        QCOMPARE(finished.first().at(2).toBool(), passed);
    }
    if (passed) {
        // Reviewing: the choices with the right ones in green.
        QVERIFY(page.QuestionsBox()->isVisibleTo(&page));
        QCOMPARE(page.QuestionsBox()->styleSheet(), QStringLiteral("#answer {color: #098}"));
        QVERIFY(page.StartButton()->isHidden());
    } else {
        QVERIFY(page.QuestionsBox()->isHidden());
    }
    if (retake.isEmpty()) {
        QVERIFY(page.Retake()->isHidden());
        // After a pass there is nothing to start; after a failure without a wait the start button
        // is back at once.
        QCOMPARE(page.StartButton()->isHidden(), passed);
        QVERIFY(storedWait(exam.id).isNull());
    } else {
        QVERIFY(page.Retake()->isVisibleTo(&page));
        QVERIFY(page.Retake()->text().endsWith(retake));
        QVERIFY(page.StartButton()->isHidden());
        // What is stored is the moment of failure, not the end of the wait. The remaining time is
        // worked out from it whenever the exam is shown.
        QCOMPARE(storedWait(exam.id).toLongLong(), failedAt);
    }
}

void TestExam::unansweredQuestionsAreAskedAboutFirst()
{
    MExam page;
    page.resize(800, 500);
    // One right answer of three is 33 percent against a mark of 34, so the attempts below fail.
    // With no wait the start button returns each time, and one page can serve the whole test.
    page.Show(examEntry(3, 34, 0, 1));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.StartButton()->Clicked();
    answer(page, {0, -1, -1});
    const QString anyway = QCoreApplication::translate("MExam", "End Anyway");
    const QString back = QCoreApplication::translate("MExam", "Back");

    // Asked, and Back returns to the attempt as it was.
    page.EndButton()->Clicked();
    QVERIFY(page.Running());
    QCOMPARE(Dialogs::Open().size(), 1);
    QVERIFY(Dialogs::Text(Dialogs::Open().first())
                .contains(QCoreApplication::translate("MExam", "Exam Unanswered %1.").arg(2)));
    Dialogs::Button(Dialogs::Open().first(), back)->click();
    // The dialog may close only when the event loop runs, so this waits for it instead of checking
    // at once.
    QTRY_VERIFY(Dialogs::Open().isEmpty());
    QVERIFY(page.Running());
    QCOMPARE(page.Questions().at(0)->Chosen(), 0);

    // "End anyway" ends it.
    page.EndButton()->Clicked();
    QCOMPARE(Dialogs::Open().size(), 1);
    Dialogs::Button(Dialogs::Open().first(), anyway)->click();
    QVERIFY(!page.Running());
    QVERIFY(page.Result()->isVisibleTo(&page));

    // The time running out while it asks ends the attempt and takes the question away.
    page.StartButton()->Clicked();
    page.EndButton()->Clicked();
    QCOMPARE(Dialogs::Open().size(), 1);
    // A limit of one minute ends on tick 61, because the first tick still shows the full minute.
    fire(page.AttemptTimer(), 61);
    QVERIFY(!page.Running());
    QTRY_VERIFY(Dialogs::Open().isEmpty());

    // Every question answered: nothing to ask.
    page.StartButton()->Clicked();
    answer(page, {0, 1, 2});
    page.EndButton()->Clicked();
    QVERIFY(!page.Running());
    QVERIFY(Dialogs::Open().isEmpty());
}

void TestExam::clickingAnOptionsTextChoosesIt()
{
    MExam page;
    page.resize(800, 600);
    page.Show(examEntry(2, 50));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.StartButton()->Clicked();
    QTRY_VERIFY(page.Questions().at(0)->isVisible());
    WQuestion* first = page.Questions().at(0);
    // The order differs from the numbering, and each choice differs from the one before, so a
    // click that did nothing would be noticed.
    for (int option : {2, 0, 3}) {
        QWidget* cell = first->Answers()->button(option)->parentWidget();
        auto* text = cell->findChild<QLabel*>();
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        QCOMPARE(first->Chosen(), option);
    }
    // The cell around the text counts too, and the other question is left alone.
    QWidget* cell = first->Answers()->button(1)->parentWidget();
    // Two pixels inside the right edge is far from the circle, which stands at the left of an
    // English option.
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(cell->width() - 2, cell->height() / 2));
    QCOMPARE(first->Chosen(), 1);
    QCOMPARE(page.Questions().at(1)->Chosen(), -1);
}

// Without a mouse: Tab reaches "Start exam" and Enter starts it, Tab reaches a question's answers, the arrows
// move between them and Space chooses one.
void TestExam::keysStartTheExamAndChooseAnswers()
{
    MExam page;
    page.resize(800, 600);
    page.Show(examEntry(2, 50));
    page.show();
    page.activateWindow();
    // Keyboard focus exists only in an active window; without this wait the Tab presses would lead
    // nowhere.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Presses Tab until the focused widget is the wanted one. It looks before it presses, so a
    // widget that already has focus counts. The limit of 30 turns an unreachable widget into a
    // failure instead of an endless loop.
    const auto tabTo = [&page](const std::function<bool(QWidget*)>& wanted) {
        for (int i = 0; i < 30; ++i) {
            QWidget* now = QApplication::focusWidget();
            if (now && wanted(now)) return true;
            QTest::keyClick(now ? now : &page, Qt::Key_Tab);
        }
        return false;
    };
    QVERIFY(tabTo([&page](QWidget* w) { return w == page.StartButton(); }));
    QTest::keyClick(page.StartButton(), Qt::Key_Return);
    QTRY_VERIFY(page.Questions().at(0)->isVisible());

    WQuestion* first = page.Questions().at(0);
    QVERIFY(tabTo([first](QWidget* w) { return first->isAncestorOf(w) && qobject_cast<QRadioButton*>(w); }));
    auto* focused = static_cast<QRadioButton*>(QApplication::focusWidget());
    QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(first->Chosen(), first->Answers()->id(focused));
    // The answers are shuffled into a grid of two rows: from the lower row the way is up.
    QTest::keyClick(focused, Qt::Key_Down);
    // Focus stayed where it was, so the answer is in the lower row and Up must reach another one.
    if (QApplication::focusWidget() == focused) QTest::keyClick(focused, Qt::Key_Up);
    auto* moved = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    QVERIFY(moved && moved != focused && first->isAncestorOf(moved));
    // Space is pressed on the new answer as well, so the check holds whether or not the arrow key
    // has already chosen it.
    QTest::keyClick(moved, Qt::Key_Space);
    QCOMPARE(first->Chosen(), first->Answers()->id(moved));
    QCOMPARE(page.Questions().at(1)->Chosen(), -1);
}

void TestExam::failedRetakeOfAPassedExamSaysThePassStands()
{
    CourseEntry exam = examEntry(3, 67, 30);
    // Offline, with a wait of 30 minutes that would follow a failure. The earlier pass is what
    // keeps the retake label hidden below.
    exam.passed = true;
    MExam page;
    QSignalSpy finished(&page, &MExam::Finished);
    page.Show(exam);
    page.StartButton()->Clicked();
    answer(page, {1, 1, 1});
    endAttempt(page);
    QVERIFY(page.Result()->text().contains(QCoreApplication::translate("MExam", "Exam Pass Kept.")));
    QVERIFY(page.Retake()->isHidden());
    QVERIFY(page.StartButton()->isVisibleTo(&page));
    QVERIFY(finished.isEmpty());
    // A pass never reads as kept.
    page.StartButton()->Clicked();
    answer(page, {0, 0, 0});
    endAttempt(page);
    QVERIFY(!page.Result()->text().contains(QCoreApplication::translate("MExam", "Exam Pass Kept.")));
}

void TestExam::timeLimitEndsTheAttemptAfterTheLastSecond()
{
    MExam page;
    page.resize(800, 600);
    // A limit of 1 minute. Tick n shows 61 - n seconds: tick 1 shows 60, tick 60 shows 1 and tick
    // 61 shows 0.
    page.Show(examEntry(2, 50, 0, 1));
    page.StartButton()->Clicked();
    QVERIFY(page.Timer()->isVisibleTo(&page));
    QCOMPARE(page.Timer()->text(), QStringLiteral("00:01:00"));
    QCOMPARE(page.AttemptTimer()->interval(), 1000);
    QVERIFY(page.AttemptTimer()->isActive());
    // The first tick shows the full time again, the sixtieth the last second ...
    fire(page.AttemptTimer());
    QCOMPARE(page.Timer()->text(), QStringLiteral("00:01:00"));
    fire(page.AttemptTimer(), 59);
    QCOMPARE(page.Timer()->text(), QStringLiteral("00:00:01"));
    QVERIFY(page.Running());
    QVERIFY(page.TimeOver()->isHidden());
    // ... and the sixty-first reaches 00:00:00, which ends the attempt.
    fire(page.AttemptTimer());
    QCOMPARE(page.Timer()->text(), QStringLiteral("00:00:00"));
    QVERIFY(!page.Running());
    QVERIFY(!page.AttemptTimer()->isActive());
    QVERIFY(page.TimeOver()->isVisibleTo(&page));
    QVERIFY(page.Timer()->isHidden());
    QVERIFY(page.Result()->isVisibleTo(&page));

    // A long exam shows its hours beyond a day.
    page.Show(examEntry(1, 0, 0, 1500));
    page.Show(examEntry(1, 0, 0, 1500)); // the same exam: nothing but cleared answers
    // The page is rebuilt only for a new id, so this entry is the one whose limit takes effect:
    // 1500 minutes are 25 hours.
    CourseEntry other = examEntry(1, 0, 0, 1500);
    other.id = QByteArray::fromHex("e00000000000000000000009");
    page.Show(other);
    page.StartButton()->Clicked();
    QCOMPARE(page.Timer()->text(), QStringLiteral("25:00:00"));
}

void TestExam::reopeningClearsAnswersAndKeepsTheResult()
{
    MExam page;
    const CourseEntry exam = examEntry(2, 50);
    page.Show(exam);
    page.StartButton()->Clicked();
    answer(page, {0, 0});
    endAttempt(page);
    const QString result = page.Result()->text();
    QVERIFY(page.Result()->isVisibleTo(&page));
    // Whether the page was rebuilt is judged by this widget: the same pointer means the content
    // was kept, another one that it was made anew.
    QWidget* content = page.Content();
    page.hide();

    page.Show(exam);
    QVERIFY(!page.isHidden());
    QCOMPARE(page.Content(), content);
    for (WQuestion* q : page.Questions())
        QCOMPARE(q->Chosen(), -1);
    QVERIFY(page.Result()->isVisibleTo(&page));
    QCOMPARE(page.Result()->text(), result);

    // After the course opened again the exam starts afresh.
    page.Forget();
    page.Show(exam);
    QVERIFY(page.Content() != content);
    QVERIFY(page.Result()->isHidden());
    content = page.Content();

    // Another exam gets a page of its own.
    CourseEntry other = exam;
    other.id = QByteArray::fromHex("e00000000000000000000002");
    page.Show(other);
    QVERIFY(page.Content() != content);
    QVERIFY(page.Result()->isHidden());
}

void TestExam::resultIsInViewWhenTheAttemptEnds_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("timeRunsOut"); // else the user ends it, at the foot of the questions
    // Ten of the twenty questions are answered rightly, which is 50 percent. Marks 50 and 0
    // therefore pass and mark 100 fails, each both ways of ending being tried for a pass and for a
    // failure.
    QTest::newRow("passed with End exam") << 50 << false;
    QTest::newRow("passed when the time ran out while reading the first question") << 0 << true;
    QTest::newRow("failed with End exam") << 100 << false;
    QTest::newRow("failed when the time ran out") << 100 << true;
}

void TestExam::resultIsInViewWhenTheAttemptEnds()
{
    QFETCH(int, mark);
    QFETCH(bool, timeRunsOut);
    MExam page;
    page.resize(800, 500);
    page.Show(examEntry(20, mark, 0, 1));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.StartButton()->Clicked();
    QScrollBar* bar = page.verticalScrollBar();
    // The questions must be much longer than the page, or the result would be in view without any
    // scrolling and the test would prove nothing.
    QTRY_VERIFY(bar->maximum() > 1000);
    answer(page, QVector<int>(10, 0));
    if (timeRunsOut) {
        fire(page.AttemptTimer(), 61);
    } else {
        // A user who presses the button is at the foot of the page, so the page has to scroll back
        // up to show the result. When the time runs out, the view is still at the top.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(page.EndButton()->visibleRegion().isEmpty() == false);
        endAttempt(page);
    }
    QVERIFY(!page.Running());
    // Read without scrolling: the result (and why the attempt ended) in view, under the exam's head.
    const auto inView = [&page](QWidget* label) {
        const QRect where(label->mapTo(page.viewport(), QPoint()), label->size());
        return label->isVisibleTo(&page) && page.viewport()->rect().contains(where);
    };
    QTRY_VERIFY(inView(page.Result()));
    QCOMPARE(inView(page.TimeOver()), timeRunsOut);
    QVERIFY(page.Result()->mapTo(page.Content(), QPoint()).y() >
            page.Content()->findChild<QWidget*>(QStringLiteral("head"))->geometry().bottom());
    // A passed attempt is reviewed from its first question on, below the result.
    if (mark <= 50) {
        QVERIFY(page.QuestionsBox()->isVisibleTo(&page));
        QVERIFY(page.QuestionsBox()->y() > page.Result()->y());
    }
}

void TestExam::waitCountedDownAcrossARestart()
{
    // Both answers below are wrong, so the wait of 30 minutes, or 1800 seconds, starts at
    // failedAt.
    const CourseEntry exam = examEntry(2, 100, 30);
    {
        MExam page;
        page.SetClock([] { return failedAt; });
        page.Show(exam);
        page.StartButton()->Clicked();
        answer(page, {1, 1});
        endAttempt(page);
        QCOMPARE(page.Retake()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 30:0"));
        QVERIFY(page.RetakeTimer()->isActive());
        fire(page.RetakeTimer());
        QCOMPARE(page.Retake()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 29:59"));
    }
    // The program starts again ten minutes later.
    MExam page;
    // Nothing but the database joins this page to the first one. 600 of the 1800 seconds are gone,
    // which leaves 1200, shown as "20:0".
    qint64 now = failedAt + 600;
    page.SetClock([&now] { return now; });
    page.Show(exam);
    QVERIFY(page.StartButton()->isHidden());
    QCOMPARE(page.Retake()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 20:0"));
    // The countdown ends with the start button, also when it is shown with a second left.
    fire(page.RetakeTimer(), 1198);
    QCOMPARE(page.Retake()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 2"));
    QVERIFY(page.StartButton()->isHidden());
    QVERIFY(page.RetakeTimer()->isActive());
    fire(page.RetakeTimer());
    QVERIFY(!page.RetakeTimer()->isActive());
    QVERIFY(page.Retake()->isHidden());
    QVERIFY(page.StartButton()->isVisibleTo(&page));

    MExam later;
    // One second is left (1800 - 1799). Opening the exam then must agree with the countdown, which
    // also stops at that point.
    now = failedAt + 1799;
    later.SetClock([&now] { return now; });
    later.Show(exam);
    QVERIFY(later.Retake()->isHidden());
    QVERIFY(later.StartButton()->isVisibleTo(&later));
    QVERIFY(!later.RetakeTimer()->isActive());
    // Past the wait: start at once.
    MExam past;
    now = failedAt + 1800;
    past.SetClock([&now] { return now; });
    past.Show(exam);
    QVERIFY(past.Retake()->isHidden());
    QVERIFY(past.StartButton()->isVisibleTo(&past));
}

void TestExam::onlineStartAnswers_data()
{
    // Both columns are passed to Answered() as they are. An error that isn't 0 stands for a failed
    // request, and the wait is in seconds, unlike the exam's own wait in minutes.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("wait");
    QTest::newRow("may start") << 0 << 0;
    QTest::newRow("100 seconds to wait") << 0 << 100;
    QTest::newRow("unreachable") << 99 << 0;
}

void TestExam::onlineStartAnswers()
{
    QFETCH(int, error);
    QFETCH(int, wait);
    MExam page;
    page.SetClock([] { return failedAt; });
    const CourseEntry exam = examEntry(2, 50, 30, 0, true);
    page.Show(exam);
    page.StartButton()->Clicked();
    QVERIFY(page.Asking());
    // A busy button takes no clicks.
    QSignalSpy asked(&page, &MExam::StartRequested);
    QTest::mouseClick(page.StartButton(), Qt::LeftButton);
    QCOMPARE(asked.size(), 0);
    page.Answered(exam.id, error, wait);
    QVERIFY(!page.StartButton()->Busy());
    QCOMPARE(page.Running(), error == 0 && wait == 0);
    QCOMPARE(page.ConnectionError()->isVisibleTo(&page), error != 0);
    if (error != 0) QVERIFY(page.StartButton()->isVisibleTo(&page));
    if (wait > 0) {
        // The service's wait is stored as if the failure had happened earlier: 1800 - 100 = 1700
        // seconds before now. The usual sum, stored time plus 30 minutes, then ends in 100
        // seconds, shown as "1:40".
        QCOMPARE(storedWait(exam.id).toLongLong(), failedAt - (30 * 60 - 100));
        QCOMPARE(page.Retake()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 1:40"));
        QVERIFY(page.StartButton()->isHidden());
    } else {
        QVERIFY(storedWait(exam.id).isNull());
    }
}

void TestExam::lateStartAnswerIsIgnored()
{
    MExam page;
    const CourseEntry exam = examEntry(2, 50, 30, 0, true);
    page.Show(exam);
    page.StartButton()->Clicked();
    // The user went to another exam: the answer for the first one starts nothing.
    CourseEntry other = examEntry(2, 50, 30, 0, true);
    other.id = QByteArray::fromHex("e00000000000000000000002");
    page.Show(other);
    page.Answered(exam.id, 0, 0);
    QVERIFY(!page.Running());
    // A wait meant for the first exam must not be stored either, neither for it nor for the one
    // now shown.
    page.Answered(exam.id, 0, 100);
    QVERIFY(storedWait(exam.id).isNull());

    // The page was left for another entry while asking: nothing starts, and the button is free again.
    page.StartButton()->Clicked();
    page.hide();
    // The id matches this time, so it is the hidden page that keeps the attempt from starting.
    page.Answered(other.id, 0, 0);
    QVERIFY(!page.Running());
    QVERIFY(!page.StartButton()->Busy());
    page.Show(other);
    QVERIFY(!page.Running());
}

// ---- In the window ----

void TestExam::startService(const QJsonObject& answers)
{
    // The service must be running before it can be configured, and the proxy is set last, once
    // there is something to answer. Call this before creating a Win, which sends requests from its
    // start.
    service = new StandIn;
    QVERIFY(service->start(root->path()));
    if (!answers.isEmpty()) QVERIFY(service->configure(answers));
    service->useAsProxy();
}

void TestExam::serveCourse(const QJsonArray& contents)
{
    // Needs only the folder and the database from init(), so it can be called before the service
    // runs. The file's path is built from the course ids in hex, and its stamp equals the one
    // stored by addCourse().
    QVERIFY(writeFile(
        root->filePath(
            QStringLiteral("courses/%1/%2.json").arg(QLatin1String(lid.toHex()), QLatin1String(cid.toHex()))),
        QJsonDocument(QJsonObject{{"stamp", serviceStamp}, {"info", QJsonObject()}, {"data", contents}})
            .toJson()));
    QVERIFY(addCourse(courseFolder, compact(contents)));
}

void TestExam::openCourse(Win& win)
{
    // The course opens asynchronously. The side panel is enabled when that is done, and the
    // entries mustn't be read earlier.
    win.Course(lid, cid);
    QTRY_VERIFY(win.Side()->isEnabled());
    QVERIFY(win.CourseOpen());
}

QJsonArray TestExam::examResults()
{
    QJsonArray found;
    // Keeps the order in which the requests were recorded, and returns just their "record" parts.
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("record").toObject().value("kind").toInt() == 111)
            found << r.toObject().value("record");
    return found;
}

void TestExam::onlineStartAsksTheService_data()
{
    QTest::addColumn<QJsonObject>("answers");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("retake");
    QTest::addColumn<bool>("connectionError");
    QTest::newRow("may start") << QJsonObject{} << true << QString() << false;
    QTest::newRow("x-wait 100") << QJsonObject{{"start_wait", "100"}} << false << QStringLiteral("1:40")
                                << false;
    QTest::newRow("HTTP error") << QJsonObject{{"start_status", 500}} << false << QString() << true;
    QTest::newRow("dropped") << QJsonObject{{"start_drop", true}} << false << QString() << true;
}

void TestExam::onlineStartAsksTheService()
{
    QFETCH(QJsonObject, answers);
    QFETCH(bool, running);
    QFETCH(QString, retake);
    QFETCH(bool, connectionError);
    const QJsonObject exam{{"_id", examId},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Online"},
                           {"exam", QJsonObject{{"mark", 50}, {"wait", 30}, {"online", 1}}},
                           {"items", QJsonArray{question(1), question(2)}}};
    // The settings of the row are added to the one the window tests share. This local name hides
    // the fixture's Settings member inside the test.
    QJsonObject settings{{"refresh_crs", "never"}};
    for (auto it = answers.begin(); it != answers.end(); ++it)
        settings.insert(it.key(), it.value());
    serveCourse(QJsonArray{exam});
    startService(settings);
    Win win;
    openCourse(win);
    const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
    win.OpenEntry(entry);
    MExam* page = win.Main()->Exam();
    QVERIFY(page->isVisible());
    QVERIFY(win.Main()->Toggle()->isVisible());
    // Together with the time after the answer, this brackets the moment at which the page stored
    // the wait.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    page->StartButton()->Clicked();
    QVERIFY(page->StartButton()->Busy());
    // Allows for a request that is dropped and sent again before the page gives up.
    QTRY_VERIFY_WITH_TIMEOUT(!page->StartButton()->Busy(), 30000);
    QCOMPARE(page->Running(), running);
    QCOMPARE(page->ConnectionError()->isVisible(), connectionError);
    // The request named the package and the exam.
    QJsonArray starts;
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("record").toObject().value("kind").toInt() == 50) starts << r;
    // One request (Qt may send it again on a connection closed without an answer).
    QVERIFY(!starts.isEmpty());
    for (const QJsonValue& start : starts)
        QCOMPARE(start.toObject().value("record").toObject().value("exam").toString(), examId);
    if (!retake.isEmpty()) {
        QVERIFY(page->Retake()->text().endsWith(retake));
        // The exam's wait is 1800 seconds and the service asks for 100, so the stored time lies
        // 1700 seconds before the answer came. The real clock runs here, hence a range and not one
        // value.
        const qint64 stored = MetaStore::Number(QByteArray::fromHex(examId.toLatin1()));
        QVERIFY(stored >= before - 1700 && stored <= QDateTime::currentSecsSinceEpoch() - 1700);
    }
    if (running) {
        // Ended with no answers, that is 0 percent against a mark of 50.
        endAttempt(*page);
        // Failed online: reported.
        QTRY_COMPARE(examResults().size(), 1);
    }
}

void TestExam::resultsReachTheServiceAndPassingUnlocks()
{
    // A prerequisite exam without "online": it starts without asking the service, and a failure
    // isn't reported. The text entry after it stays closed until the exam is passed.
    const QJsonObject gate{{"_id", examId},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Gate"},
                           {"exam", QJsonObject{{"preq", 1}, {"mark", 50}}},
                           {"items", QJsonArray{question(1), question(2)}}};
    const QJsonObject reading{{"_id", "e00000000000000000000003"},
                              {"type", "txt"},
                              {"stat", 1},
                              {"name", "Behind"},
                              {"text", "<p>After the gate.</p>"}};
    // The service keeps what was passed in the package's user record and sends it with every refresh.
    serveCourse(QJsonArray{gate, reading});
    startService({{"refresh_crs", "never"}});
    {
        Win win;
        openCourse(win);
        const CourseEntry behind = win.Side()->Contents()->Contents().entries.at(1);
        // Opening the entry behind the exam shows the error page, whose button leads to the exam
        // that blocks the way.
        win.OpenEntry(behind);
        QVERIFY(win.Main()->Error()->isVisible());
        const QByteArray gateId = QByteArray::fromHex(examId.toLatin1());
        QVERIFY(!passedMark(win, gateId));

        // A failed offline attempt sends nothing.
        win.Main()->Error()->GoToExamButton()->click();
        MExam* page = win.Main()->Exam();
        QVERIFY(page->isVisible());
        page->StartButton()->Clicked();
        answer(*page, {1, 1});
        endAttempt(*page);
        QVERIFY(page->StartButton()->isVisible());
        QCOMPARE(uploadRows(), 0);
        QVERIFY(!passedMark(win, gateId));

        // The passing one is sent, and the gated entry opens at once.
        page->StartButton()->Clicked();
        // One right of two is 50 percent, just enough. The unanswered question counts against the
        // score but is left out of the record, so the service sees a single answer.
        answer(*page, {0, -1});
        endAttempt(*page);
        QTRY_COMPARE(examResults().size(), 1);
        const QJsonObject record = examResults().at(0).toObject();
        QCOMPARE(record.value("exam").toString(), examId);
        QCOMPARE(record.value("correct").toInt(), 1);
        QCOMPARE(record.value("answers").toArray(), (QJsonArray{QJsonArray{"c00000000000000000000001", 0}}));
        // The row leaves the queue when the service has accepted the record, which comes after the
        // request was seen; so this has to wait as well.
        QTRY_COMPARE(uploadRows(), 0);
        QVERIFY(UserRecords::Load(lid).value("exams").toArray().contains(examId));
        // The exam's row says it is passed at once, in white on the selected row ...
        QLabel* mark = passedMark(win, gateId);
        QVERIFY(mark);
        QCOMPARE(mark->text(), QString(QChar(0xE004)));
        QCOMPARE(colourOf(mark), QColor(Profile::TextColor));
        QVERIFY(win.Side()->Contents()->Contents().entries.at(0).passed);
        // The same copy of the entry that was refused above. What has changed is the stored pass,
        // not the entry.
        win.OpenEntry(behind);
        QCOMPARE(win.CurrentEntry()->id, behind.id);
        QVERIFY(win.Main()->Text()->isVisible());
        // ... and in the accent colour once another entry is selected.
        QCOMPARE(colourOf(passedMark(win, gateId)), QColor(Profile::AccentColor));
    }
    // After a restart, online and offline alike.
    for (bool offline : {false, true}) {
        // Dropped refreshes stand for being offline: the pass must then come from what is stored
        // on this computer.
        if (offline) QVERIFY(service->configure({{"refresh_drop", true}}));
        Win win;
        win.Course(lid, cid);
        QTRY_VERIFY(win.Side()->isEnabled());
        QVERIFY(passedMark(win, QByteArray::fromHex(examId.toLatin1())));
        const CourseEntry behind = win.Side()->Contents()->Contents().entries.at(1);
        win.OpenEntry(behind);
        QVERIFY2(win.CurrentEntry() && win.CurrentEntry()->id == behind.id, offline ? "offline" : "online");
        // An exam already passed starts locally and reports nothing more.
        const CourseEntry gateEntry = win.Side()->Contents()->Contents().entries.at(0);
        win.OpenEntry(gateEntry);
        MExam* page = win.Main()->Exam();
        page->StartButton()->Clicked();
        QVERIFY(page->Running());
        endAttempt(*page);
        QCOMPARE(uploadRows(), 0);
        // Still the one result from the first session, since the service has kept its list
        // throughout.
        QCOMPARE(examResults().size(), 1);
    }
}

void TestExam::nothingCoversTheControlsAtAnySize()
{
    QJsonArray items;
    for (int n = 1; n <= 4; ++n)
        items << question(n);
    const QJsonObject exam{{"_id", examId},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Timed"},
                           {"exam", QJsonObject{{"mark", 50}, {"time", 10}}},
                           {"items", items}};
    serveCourse(QJsonArray{exam});
    startService({{"refresh_crs", "never"}});
    Win win;
    openCourse(win);
    win.OpenEntry(win.Side()->Contents()->Contents().entries.at(0));
    MExam* page = win.Main()->Exam();
    page->StartButton()->Clicked();
    QVERIFY(page->Running());
    QWidget* chip = page->Timer();
    QWidget* toggle = win.Main()->Toggle();
    // The controls, the countdown and the panel button have different parents, so their places are
    // compared in the window's coordinates.
    const auto inWindow = [&win](QWidget* widget) {
        return QRect(widget->mapTo(&win, QPoint()), widget->size());
    };
    // From the smallest window the program allows to a large one, the panel beside or below the player.
    for (const QSize size : {win.minimumSize(), QSize(640, 400), QSize(1200, 800)}) {
        win.resize(size);
        QTRY_COMPARE(win.size(), size);
        // Scrolled to the foot: "End exam" and the last question's options must be reachable uncovered.
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        // Lets the scrolling and layout take effect before positions are read.
        QApplication::processEvents();
        WQuestion* last = page->Questions().last();
        // For an option the whole cell is checked, because a click anywhere in it chooses the
        // option.
        QList<QWidget*> controls{page->EndButton()};
        for (QAbstractButton* option : last->Answers()->buttons())
            controls << option->parentWidget();
        for (QWidget* control : controls) {
            // In a small window some options are scrolled out of view and can't be covered.
            if (!control->isVisible() || control->visibleRegion().isEmpty()) continue;
            // Only the part inside the page's visible area counts; what is scrolled beyond it can
            // lie behind other widgets.
            const QRect rect = inWindow(control).intersected(inWindow(page->viewport()));
            for (QWidget* over : {chip, toggle}) {
                if (!over->isVisible()) continue;
                QVERIFY2(!rect.intersects(inWindow(over)),
                         qPrintable(QStringLiteral("%1x%2: %3 covers a control at %4,%5")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(over == chip ? "the countdown" : "the panel button")
                                        .arg(rect.x())
                                        .arg(rect.y())));
            }
        }
        // The loop skips controls that can't be seen, so the end button is checked here by itself.
        // Otherwise a window that hid it would pass.
        QVERIFY(page->EndButton()->isVisible() && !page->EndButton()->visibleRegion().isEmpty());
    }
    endAttempt(*page);
}

void TestExam::attemptCannotBeLeft()
{
    const QJsonObject exam{{"_id", examId},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Timed"},
                           {"exam", QJsonObject{{"mark", 50}, {"time", 10}}},
                           {"items", QJsonArray{question(1)}}};
    const QJsonObject reading{{"_id", "e00000000000000000000003"},
                              {"type", "txt"},
                              {"stat", 1},
                              {"name", "Reading"},
                              {"text", "<p>Text.</p>"}};
    serveCourse(QJsonArray{exam, reading});
    startService({{"refresh_crs", "never"}});
    Win win;
    openCourse(win);
    const CourseContents contents = win.Side()->Contents()->Contents();
    win.OpenEntry(contents.entries.at(0));
    MExam* page = win.Main()->Exam();
    page->StartButton()->Clicked();
    QVERIFY(page->Running());

    // True when exactly one dialog is open, it says that an exam is active, and it has a Close
    // button. It closes the dialogs, so the next attempt to leave starts with none open.
    const auto refused = [] {
        const QList<WDialog*> dialogs = Dialogs::Open();
        const bool said = dialogs.size() == 1 && Dialogs::Text(dialogs.first()).contains("Exam Active.") &&
                          Dialogs::Button(dialogs.first(), QStringLiteral("Close"));
        Dialogs::CloseAll();
        return said;
    };
    // The ways out are tried in turn: another entry, closing the course and closing the window.
    // After each one the exam must still be there.
    win.OpenEntry(contents.entries.at(1));
    QVERIFY(refused());
    QCOMPARE(win.CurrentEntry()->id, contents.entries.at(0).id);
    win.CloseCourse();
    QVERIFY(refused());
    QVERIFY(win.CourseOpen());
    win.close();
    QVERIFY(refused());
    QVERIFY(win.isVisible());
    QVERIFY(page->isVisible());

    // Once the attempt is over the user may go.
    endAttempt(*page);
    win.OpenEntry(contents.entries.at(1));
    QVERIFY(Dialogs::Open().isEmpty());
    QCOMPARE(win.CurrentEntry()->id, contents.entries.at(1).id);
    QVERIFY(page->isHidden());
    win.CloseCourse();
    QVERIFY(!win.CourseOpen());
}

void TestExam::resultRefusedReachesTheServiceAfterARestart()
{
    const QJsonObject exam{{"_id", examId},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Quiz"},
                           {"exam", QJsonObject{{"mark", 50}}},
                           {"items", QJsonArray{question(1)}}};
    serveCourse(QJsonArray{exam});
    // The service takes nothing during the first session.
    startService({{"refresh_crs", "never"}, {"upload_status", 500}});
    {
        Win win;
        openCourse(win);
        const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
        win.OpenEntry(entry);
        MExam* page = win.Main()->Exam();
        page->StartButton()->Clicked();
        answer(*page, {0});
        endAttempt(*page);
        // Waits until the service has seen the result. Counting the queue before that would find
        // the row simply because nothing had been sent yet.
        QTRY_VERIFY(!examResults().isEmpty());
        // Refused: kept for the next start.
        QCOMPARE(uploadRows(), 1);
        // Passed here all the same: the user record says so at once.
        QVERIFY(UserRecords::Load(lid).value("exams").toArray().contains(examId));
    }
    // The service is made to accept uploads, and its list is emptied so that the refused sendings
    // don't count below. The setting that was in force before the reset is then given again. All
    // this comes before the new window, which uploads at once.
    QVERIFY(service->configure({{"upload_status", QJsonValue()}}));
    QVERIFY(service->reset());
    QVERIFY(service->configure({{"refresh_crs", "never"}}));
    Win win;
    // Sent again at start-up, before any course opens, and taken this time.
    QTRY_COMPARE(uploadRows(), 0);
    const QJsonArray results = examResults();
    // One result, not two: the stored record is sent again as it was, and its sender gets no
    // second copy accepted.
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).toObject().value("exam").toString(), examId);
    QCOMPARE(results.at(0).toObject().value("correct").toInt(), 1);
}

// Supplies main() for the test program. The class is declared in a .cpp, so the code moc generates
// for it is included below, where the class is complete.
SOUND_TEST_MAIN(TestExam)
#include "tst_exam.moc"
