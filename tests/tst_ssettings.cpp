/*
 * Drives the settings page through its own controls and checks three places after a change: the
 * row in the configs table, the field in Settings, and the part of the program that must follow,
 * such as the download queue or an announcing signal. Rows are stored first and build() is called
 * afterwards, because the settings and the page take their values while being constructed. Further
 * tests check the page as a whole: what it shows after loading, whether it fits a narrow panel in
 * several languages, and that the wheel does not change settings by accident.
 */
#include "app/Resources.h"
#include "app/Startup.h"
#include "downloads/DownloadQueue.h"
#include "downloads/SDownloads.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/Dialogs.h"
#include "support/TestData.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTranslator>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {
// What the table holds for a key; empty when it has no row.
QByteArray stored(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    // A failed query gives an empty array just as a missing row does, so an empty result means
    // only that no value could be read.
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

// Bypasses Settings to prepare the table before build(). A failed write marks the test as failed
// but does not stop the caller.
void store(const QString& key, const QByteArray& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

// Collects the displayed texts in list order, so one comparison covers the entries, their order
// and their number.
QStringList items(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}
} // namespace

class TestSSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsInOrder();
    void windowOffShowsOffInBothListsAndTheNotice();
    void storedWindowIsAppliedAtConstruction();
    void fromTakesTheLaterOfStoredTillAndNextHour_data();
    void fromTakesTheLaterOfStoredTillAndNextHour();
    void fromOffStoresMinusOneAndDisablesTill();
    void tillChoiceIsStoredAndApplied();
    void checkBoxesStoreZeroOrOne_data();
    void checkBoxesStoreZeroOrOne();
    void amplifyIsAnnouncedForTheEngine();
    void bufferIsStoredOnRelease();
    void qualityRadiosStoreTheirNumber();
    void sampleRateAutoStoresZero();
    void sampleTypeAndDeviceStoreTheirText();
    void languageIsStoredAtOnceAndLaterKeepsRunning();
    void resetDatabaseAsksThenDeletesTheFile();
    void storageLimitIsStoredAndApplied_data();
    void storageLimitIsStoredAndApplied();
    void everyControlShowsItsStoredValue_data();
    void everyControlShowsItsStoredValue();
    void wheelOverAControlScrollsThePage();
    void everyControlFitsThePanel_data();
    void everyControlFitsThePanel();

private:
    // Kept apart from init() so that a test can store rows between opening the database and
    // constructing the page.
    void build();

    // Stays installed for the whole run. Tests for another language install a second translator
    // over it and take that one away again.
    QTranslator english_;
    std::unique_ptr<TestData> data_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<SDownloads> downloads_;
    // Holds a plain pointer to the list in downloads_, so it has to be destroyed before that list.
    std::unique_ptr<SSettings> page_;
};

void TestSSettings::initTestCase()
{
    // Must come before the translation is loaded, since that is read from the resources under
    // :/qm.
    InitResources();
    // The program's fonts and style sheet: how wide the page's texts are depends on them.
    Startup::DressApplication();
    QVERIFY(english_.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english_);
}

void TestSSettings::init()
{
    data_ = std::make_unique<TestData>();
    // Only the database is prepared here; the page waits for build().
    QVERIFY(data_->openDatabase());
}

void TestSSettings::build()
{
    // Reads the table, so it comes after any store() call and before the list and the page, which
    // work with the loaded values.
    settings_ = std::make_unique<Settings>();
    downloads_ = std::make_unique<SDownloads>();
    // The page is given the list without owning it and applies the stored night window and storage
    // limit to its queue right away.
    page_ = std::make_unique<SSettings>(downloads_.get());
    // A restart would start this test again; a harmless program stands in.
    page_->SetProgram(QStringLiteral("/bin/true"));
}

void TestSSettings::cleanup()
{
    // Open dialogs go first, then the page, the list it points to, the settings and finally the
    // database. Any other order could leave an object working with something already destroyed.
    Dialogs::CloseAll();
    page_.reset();
    downloads_.reset();
    settings_.reset();
    data_.reset();
}

void TestSSettings::sectionsInOrder()
{
    build();
    QStringList sections;
    // findChildren() follows the object tree and not the position on screen, so this checks the
    // order in which the headings were added.
    for (QLabel* label : page_->findChildren<QLabel*>(QStringLiteral("sect")))
        sections << label->text();
    QCOMPARE(sections, QStringList({"General Settings", "Night Download", "Network Settings",
                                    "Video Settings", "Audio Settings", "Keyboard keys"}));
    // The keys are listed with what they do, in the interface's words.
    const QList<QLabel*> caps = page_->findChildren<QLabel*>(QStringLiteral("key"));
    QCOMPARE(caps.size(), 12);
    // The captions sit in a form layout whose other column holds the descriptions. The layout is
    // reached through the first caption's parent.
    auto* form = qobject_cast<QFormLayout*>(caps.first()->parentWidget()->layout());
    QVERIFY(form);
    QStringList said;
    for (QLabel* cap : caps) {
        int row = -1;
        QFormLayout::ItemRole role;
        // Fills in the caption's row; the description is the field widget of that same row.
        form->getWidgetPosition(cap, &row, &role);
        said << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget())->text();
    }
    QCOMPARE(said.first(), QStringLiteral("Play or pause"));
    QCOMPARE(said.filter(QStringLiteral("Key ")), QStringList());
    QCOMPARE(page_->Title()->text(), QStringLiteral("Settings"));
    QCOMPARE(page_->HelpButton()->toolTip(), QStringLiteral("Settings Help"));
    QCOMPARE(page_->ResetButton()->objectName(), QStringLiteral("reset"));
    QCOMPARE(page_->ResetButton()->text(), QStringLiteral("Reset Application Database"));
    QCOMPARE(items(page_->Language()), QStringList({"English", "Farsi"}));
}

void TestSSettings::windowOffShowsOffInBothListsAndTheNotice()
{
    // The value -1 stands for no night window at all, as opposed to 0, which is the hour midnight.
    store("dlfrom", "-1");
    build();
    QCOMPARE(page_->From()->currentIndex(), 0);
    QCOMPARE(page_->From()->currentText(), QStringLiteral("Off"));
    QCOMPARE(page_->Till()->currentIndex(), 0);
    QCOMPARE(page_->Till()->currentText(), QStringLiteral("Off"));
    QVERIFY(!page_->Till()->isEnabled());
    QCOMPARE(page_->NightFrom(), -1);
    // The list is never shown as a window in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the label would appear if the list did.
    QVERIFY(downloads_->OffLabel()->isVisibleTo(downloads_.get()));
    QVERIFY(downloads_->PauseButton()->isHidden());
    // "Off" and the hours 0 to 23 make 25 entries, so an hour is found at its own number plus one.
    QCOMPARE(page_->From()->count(), 25);
}

void TestSSettings::storedWindowIsAppliedAtConstruction()
{
    store("dlfrom", "1");
    store("dltill", "6");
    build();
    QCOMPARE(page_->From()->currentText(), QStringLiteral("1"));
    QCOMPARE(page_->Till()->currentText(), QStringLiteral("6"));
    QVERIFY(page_->Till()->isEnabled());
    QCOMPARE(page_->NightFrom(), 1);
    QVERIFY(downloads_->OffLabel()->isHidden());
    // The running timer shows that the page passed the stored window on to the queue with no
    // choice made by the user.
    QVERIFY(downloads_->Queue()->Timer().isActive());
}

void TestSSettings::fromTakesTheLaterOfStoredTillAndNextHour_data()
{
    QTest::addColumn<QByteArray>("storedTill");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    // The end must lie after the start. For a start at 22 the next hour is 23, which is later than
    // the stored 5, so 23 is taken. For a start at 10 the next hour is 11, and the stored 18 is
    // later and is kept.
    QTest::newRow("22 with 5 stored") << QByteArray("5") << 22 << 23;
    QTest::newRow("10 with 18 stored") << QByteArray("18") << 10 << 18;
}

void TestSSettings::fromTakesTheLaterOfStoredTillAndNextHour()
{
    QFETCH(QByteArray, storedTill);
    QFETCH(int, from);
    QFETCH(int, till);
    store("dltill", storedTill);
    build();
    // Skips the "Off" entry: hour 22 is at index 23.
    page_->From()->setCurrentIndex(from + 1);
    QCOMPARE(stored("dlfrom"), QByteArray::number(from));
    // Changing the start also writes the end, so the table never keeps an end that the list no
    // longer offers.
    QCOMPARE(stored("dltill"), QByteArray::number(till));
    QCOMPARE(settings_->dlfrom, from);
    QCOMPARE(settings_->dltill, till);
    QCOMPARE(page_->Till()->currentText(), QString::number(till));
    // The end list is rebuilt for the new start: for 22 it begins at 23, and it runs up to 24
    // whatever the start is.
    QCOMPARE(page_->Till()->itemText(0), QString::number(from + 1));
    QCOMPARE(page_->Till()->itemText(page_->Till()->count() - 1), QStringLiteral("24"));
    QVERIFY(page_->Till()->isEnabled());
    QCOMPARE(page_->NightFrom(), from);
    QVERIFY(downloads_->OffLabel()->isHidden());
}

void TestSSettings::fromOffStoresMinusOneAndDisablesTill()
{
    store("dlfrom", "3");
    store("dltill", "5");
    build();
    // Index 0 is "Off", which must reach the table, the record, the end list and the queue alike.
    page_->From()->setCurrentIndex(0);
    QCOMPARE(stored("dlfrom"), QByteArray("-1"));
    QCOMPARE(settings_->dlfrom, -1);
    QVERIFY(!page_->Till()->isEnabled());
    QCOMPARE(page_->NightFrom(), -1);
    QVERIFY(downloads_->OffLabel()->isVisibleTo(downloads_.get()));
    // With no window there is nothing to wait for, so the queue's timer has to stop.
    QVERIFY(!downloads_->Queue()->Timer().isActive());
}

void TestSSettings::tillChoiceIsStoredAndApplied()
{
    store("dlfrom", "20");
    store("dltill", "22");
    build();
    // Fixes the time at 23:30, so the result does not depend on when the test is run.
    downloads_->Queue()->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC); });
    // The page applied the stored window against the real clock; between 20:00 and 22:00 that was inside it.
    downloads_->Queue()->Check();
    // 23:30 lies past the stored end at 22, so the queue starts from outside the window.
    QVERIFY(!downloads_->Queue()->InWindow());
    page_->Till()->setCurrentIndex(page_->Till()->findText(QStringLiteral("24")));
    QCOMPARE(stored("dltill"), QByteArray("24"));
    QCOMPARE(settings_->dltill, 24);
    // The window now runs from 20 to 24 and contains 23:30. No Check() is called here, so the page
    // itself must have passed the new end to the queue.
    QVERIFY(downloads_->Queue()->InWindow());
}

void TestSSettings::checkBoxesStoreZeroOrOne_data()
{
    // The key serves both to find the box on the page and to read its row.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("pcont") << "pcont"
                           << "Continue Playback On Video Start";
    QTest::newRow("ppause") << "ppause"
                            << "Pause and Resume on Window Focus";
    QTest::newRow("vlow") << "vlow"
                          << "Download Low Complexity File";
    QTest::newRow("vgpu") << "vgpu"
                          << "Render Video Using GPU";
    QTest::newRow("amono") << "amono"
                           << "Mono Audio";
    QTest::newRow("aamp") << "aamp"
                          << "Amplify Audio";
}

void TestSSettings::checkBoxesStoreZeroOrOne()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    build();
    QCheckBox* box = page_->Check(key);
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    // The boxes do not all start alike: pcont is on by default and the others are off. For pcont
    // the two clicks store 0 and then 1, for amono 1 and then 0.
    const bool before = box->isChecked();
    box->click();
    QCOMPARE(stored(key), QByteArray(before ? "0" : "1"));
    box->click();
    QCOMPARE(stored(key), QByteArray(before ? "1" : "0"));
    // The record follows, and a page built anew shows what was stored.
    Settings again;
    // The page is destroyed before the list because it points to it; then both are built again
    // from what the clicks left in the table.
    page_.reset();
    downloads_.reset();
    downloads_ = std::make_unique<SDownloads>();
    page_ = std::make_unique<SSettings>(downloads_.get());
    // Two clicks bring the box back to its first state, so the new page must show that one.
    QCOMPARE(page_->Check(key)->isChecked(), before);
}

void TestSSettings::amplifyIsAnnouncedForTheEngine()
{
    build();
    QSignalSpy announced(page_.get(), &SSettings::AmplifyChanged);
    page_->Check(QStringLiteral("aamp"))->click();
    QCOMPARE(announced.size(), 1);
    // The outer list holds the emissions and the inner one the arguments, so this is the value
    // sent with the first signal.
    QCOMPARE(announced.first().first().toInt(), 1);
    QCOMPARE(settings_->aamp, 1);
}

void TestSSettings::bufferIsStoredOnRelease()
{
    build();
    QSignalSpy announced(page_.get(), &SSettings::CacheChanged);
    WSlider* slider = page_->Buffer();
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 99);
    QCOMPARE(page_->BufferLabel()->text(), QStringLiteral("Buffer 2MB"));
    // Imitates a drag: while the slider is held down, the label follows the value but nothing is
    // written or announced.
    slider->setSliderDown(true);
    slider->setValue(40);
    QCOMPARE(page_->BufferLabel()->text(), QStringLiteral("Buffer 40MB"));
    // Still no row, since storing at each step of a drag would write the table again and again.
    QCOMPARE(stored("pcache"), QByteArray());
    QCOMPARE(announced.size(), 0);
    // Letting go is what stores the value and sends the signal, once, with the final 40.
    slider->setSliderDown(false);
    QCOMPARE(stored("pcache"), QByteArray("40"));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().toInt(), 40);
    QCOMPARE(settings_->pcache, 40);
    QCOMPARE(page_->BufferLabel()->text(), QStringLiteral("Buffer 40MB"));
}

void TestSSettings::qualityRadiosStoreTheirNumber()
{
    store("vquality", "2");
    build();
    // The button ids are the stored numbers themselves, so no mapping lies between the radio
    // buttons and the table.
    QCOMPARE(page_->Quality()->checkedId(), 2);
    page_->Quality()->button(3)->click();
    QCOMPARE(stored("vquality"), QByteArray("3"));
    QCOMPARE(settings_->vquality, 3);
    page_->Quality()->button(1)->click();
    QCOMPARE(stored("vquality"), QByteArray("1"));
}

void TestSSettings::sampleRateAutoStoresZero()
{
    store("arate", "44100");
    build();
    QCOMPARE(page_->SampleRate()->currentText(), QStringLiteral("44100"));
    page_->SampleRate()->setCurrentIndex(0);
    QCOMPARE(page_->SampleRate()->currentText(), QStringLiteral("Auto"));
    // "Auto" is only the displayed text; the table gets 0 so that the setting remains a number.
    QCOMPARE(stored("arate"), QByteArray("0"));
    QCOMPARE(settings_->arate, 0);
    page_->SampleRate()->setCurrentIndex(page_->SampleRate()->findText(QStringLiteral("22050")));
    QCOMPARE(stored("arate"), QByteArray("22050"));
}

void TestSSettings::sampleTypeAndDeviceStoreTheirText()
{
    // Names a device that is not expected to exist on the machine running the test.
    store("adevice", "gone device");
    build();
    QCOMPARE(items(page_->SampleType()), QStringList({"Auto", "Float", "Int16", "Int32", "UInt8"}));
    page_->SampleType()->setCurrentIndex(page_->SampleType()->findText(QStringLiteral("Int16")));
    QCOMPARE(stored("asample"), QByteArray("Int16"));
    QCOMPARE(settings_->asample, QStringLiteral("Int16"));
    // A stored device that is not there shows the default and stays stored until another is chosen.
    QCOMPARE(page_->Device()->currentIndex(), 0);
    QCOMPARE(page_->Device()->itemText(0), QStringLiteral("Default Output Device"));
    QCOMPARE(stored("adevice"), QByteArray("gone device"));
    // The number of devices depends on the machine. Without a real one there is nothing else to
    // choose, and this part is passed over.
    if (page_->Device()->count() > 1) {
        const QString name = page_->Device()->itemText(1);
        page_->Device()->setCurrentIndex(1);
        QCOMPARE(stored("adevice"), name.toUtf8());
        page_->Device()->setCurrentIndex(0);
        // Going back to the first entry stores its text like any other choice, which replaces the
        // name stored before.
        QCOMPARE(stored("adevice"), QByteArray("Default Output Device"));
    }
}

void TestSSettings::languageIsStoredAtOnceAndLaterKeepsRunning()
{
    store("plang", "English");
    build();
    QCOMPARE(page_->Language()->currentText(), QStringLiteral("English"));
    // Showing the stored language while the page is built must not count as a choice, or the
    // restart question would appear each time.
    QVERIFY(Dialogs::Open().isEmpty());
    page_->Language()->setCurrentText(QStringLiteral("Farsi"));
    // Checked before the question is answered: the language is saved whichever button is pressed.
    QCOMPARE(stored("plang"), QByteArray("Farsi"));
    QCOMPARE(settings_->plang, QStringLiteral("Farsi"));
    // The dialog may open only once the event loop runs, so its arrival is waited for.
    QTRY_COMPARE(Dialogs::Open().size(), 1);
    WDialog* dialog = Dialogs::Open().first();
    QVERIFY(Dialogs::Text(dialog).contains(QStringLiteral("restart")));
    QVERIFY(Dialogs::Button(dialog, QStringLiteral("Restart")));
    Dialogs::Button(dialog, QStringLiteral("Later"))->click();
    QTRY_VERIFY(Dialogs::Open().isEmpty());
    // The connection is still open after "Later", which shows that the program was not being shut
    // down for a restart.
    QVERIFY(QSqlDatabase::database().isOpen());
}

void TestSSettings::resetDatabaseAsksThenDeletesTheFile()
{
    build();
    QVERIFY(QFile::exists(Database::FileName()));
    // The first round is cancelled and must leave the file in place; the second one confirms.
    page_->ResetButton()->click();
    QTRY_COMPARE(Dialogs::Open().size(), 1);
    WDialog* dialog = Dialogs::Open().first();
    QVERIFY(Dialogs::Text(dialog).contains(
        QStringLiteral("Resetting the program deletes all registered courses")));
    Dialogs::Button(dialog, QStringLiteral("Cancel"))->click();
    QTRY_VERIFY(Dialogs::Open().isEmpty());
    QVERIFY(QFile::exists(Database::FileName()));

    page_->ResetButton()->click();
    QTRY_COMPARE(Dialogs::Open().size(), 1);
    Dialogs::Button(Dialogs::Open().first(), QStringLiteral("Reset DB"))->click();
    // Checked directly after the click without waiting, so the file has to be deleted while the
    // click is handled.
    QVERIFY(!QFile::exists(Database::FileName()));
    // The false argument keeps database() from opening the connection again. With the default,
    // merely asking would reopen it and the check could not succeed.
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
}

void TestSSettings::storageLimitIsStoredAndApplied_data()
{
    // An empty value here means that no row is stored at all, which leaves the limit at its
    // default, off.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("after");
    const QStringList choices{"Off", "1 GB", "2 GB", "5 GB", "10 GB", "20 GB", "50 GB", "100 GB"};
    QTest::newRow("off by default, 10 GB chosen") << QByteArray() << choices << "10 GB" << QByteArray("10");
    QTest::newRow("50 GB stored, turned off") << QByteArray("50") << choices << "Off" << QByteArray("0");
    QStringList withThree = choices;
    // Position 3 is just after "2 GB", so the unusual limit is expected in order of size and not
    // at the end of the list.
    withThree.insert(3, "3 GB");
    QTest::newRow("a stored limit not offered is shown in its place")
        << QByteArray("3") << withThree << "3 GB" << QByteArray("3");
}

void TestSSettings::storageLimitIsStoredAndApplied()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, after);
    if (!before.isEmpty()) store("dlcap", before);
    build();
    QComboBox* list = page_->StorageLimit();
    QCOMPARE(items(list), offered);
    // An empty array converts to 0, the number kept with the "Off" entry. The product below is
    // widened to 64 bits because even 3 GB, 3000000000 bytes, is too large for a 32-bit int.
    const int storedLimit = before.toInt();
    QCOMPARE(list->currentData().toInt(), storedLimit);
    // The list runs under the stored limit from the start, before any choice.
    QCOMPARE(downloads_->Queue()->StorageLimit(), qint64(storedLimit) * 1000000000);
    // In the 3 GB row this selects the entry already shown, so nothing changes and the stored 3
    // has to survive.
    list->setCurrentIndex(list->findText(chosen));
    QCOMPARE(stored("dlcap"), after);
    QCOMPARE(settings_->dlcap, after.toInt());
    // A gigabyte counts as 1000000000 bytes here, not as a power of two: 10 GB chosen gives the
    // queue 10000000000.
    QCOMPARE(downloads_->Queue()->StorageLimit(), after.toLongLong() * 1000000000);
    // A page built anew shows what was stored.
    Settings again;
    page_.reset();
    downloads_ = std::make_unique<SDownloads>();
    page_ = std::make_unique<SSettings>(downloads_.get());
    QCOMPARE(page_->StorageLimit()->currentText(), chosen);
}

namespace {
// What the page's controls show, each as its stored text.
QMap<QString, QString> shown(SSettings& page)
{
    QMap<QString, QString> values;
    values["plang"] = page.Language()->currentText();
    // Turns the "Off" entry back into the -1 that the table would hold.
    values["dlfrom"] = page.From()->currentIndex() == 0 ? "-1" : page.From()->currentText();
    // A disabled end list has no meaningful value, so it is reported as empty whatever text it
    // shows.
    values["dltill"] = page.Till()->isEnabled() ? page.Till()->currentText() : "";
    // The entry's data is the bare number, 50 for example, where its text is "50 GB".
    values["dlcap"] = page.StorageLimit()->currentData().toString();
    values["pcache"] = QString::number(page.Buffer()->value());
    values["vquality"] = QString::number(page.Quality()->checkedId());
    // The lists for device, sample type and sample rate are read by their data, since the expected
    // values are the same in each language while the displayed words may be translated.
    values["adevice"] = page.Device()->currentData().toString();
    values["asample"] = page.SampleType()->currentData().toString();
    values["arate"] = page.SampleRate()->currentData().toString();
    for (const char* key : {"pcont", "ppause", "vlow", "vgpu", "amono", "aamp"})
        values[key] = page.Check(key)->isChecked() ? "1" : "0";
    return values;
}
} // namespace

void TestSSettings::everyControlShowsItsStoredValue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("changed");
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Farsi")}) {
        // Two languages with two states each make four rows; the language is part of the name so
        // that a failure tells which one it was.
        QTest::addRow("%s, as a fresh start stores them", qPrintable(language)) << language << false;
        QTest::addRow("%s, every value changed", qPrintable(language)) << language << true;
    }
}

void TestSSettings::everyControlShowsItsStoredValue()
{
    QFETCH(QString, language);
    QFETCH(bool, changed);
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    // Qt asks the translator installed last first, so this language takes precedence over the
    // English one installed for the whole run.
    QCoreApplication::installTranslator(&translation);
    // A failed check returns from the function early. The guard removes the translator in that
    // case too, before the object goes out of scope.
    auto restore = qScopeGuard([&translation] { QCoreApplication::removeTranslator(&translation); });
    // Written as shown() reports it and not as the table holds it: the end hour is empty because
    // the window is off, and the sample rate says "Auto" where the table would have 0.
    QMap<QString, QString> expected{{"plang", language},
                                    {"dlfrom", "-1"},
                                    {"dltill", ""},
                                    {"dlcap", "0"},
                                    {"pcache", "2"},
                                    {"vquality", "1"},
                                    {"adevice", "Default Output Device"},
                                    {"asample", "Auto"},
                                    {"arate", "Auto"},
                                    {"pcont", "1"},
                                    {"ppause", "0"},
                                    {"vlow", "0"},
                                    {"vgpu", "0"},
                                    {"amono", "0"},
                                    {"aamp", "0"}};
    {
        // Lives only in this block, so it is gone before build() creates the settings the page
        // uses. The values can then reach the page only through the table.
        Settings stored;
        stored.plang = language;
        stored.Store("plang");
        if (changed) {
            stored.dlfrom = 2;
            stored.dltill = 5;
            stored.dlcap = 50;
            stored.pcache = 6;
            stored.vquality = 3;
            stored.asample = "Int16";
            stored.arate = 44100;
            stored.pcont = false;
            stored.ppause = stored.vlow = stored.vgpu = true;
            stored.amono = stored.aamp = 1;
            // The device is left at its default, because a stored name that the machine lacks
            // would show the default entry anyway.
            for (const char* key : {"dlfrom", "dltill", "dlcap", "pcache", "vquality", "asample", "arate",
                                    "pcont", "ppause", "vlow", "vgpu", "amono", "aamp"})
                QVERIFY(stored.Store(key));
            // Inserting a map overwrites the entries with the same keys; language and device keep
            // their first values.
            expected.insert({{"dlfrom", "2"},
                             {"dltill", "5"},
                             {"dlcap", "50"},
                             {"pcache", "6"},
                             {"vquality", "3"},
                             {"asample", "Int16"},
                             {"arate", "44100"},
                             {"pcont", "0"},
                             {"ppause", "1"},
                             {"vlow", "1"},
                             {"vgpu", "1"},
                             {"amono", "1"},
                             {"aamp", "1"}});
        }
    }
    build();
    const QMap<QString, QString> values = shown(*page_);
    // Walks the expected keys, so a control missing from shown() yields an empty text and fails
    // unless empty is what is expected. The message names the setting and both values.
    for (auto key = expected.keyBegin(); key != expected.keyEnd(); ++key)
        QVERIFY2(
            values.value(*key) == expected.value(*key),
            qPrintable(*key + ": " + values.value(*key) + " shown, " + expected.value(*key) + " stored"));
}

void TestSSettings::everyControlFitsThePanel_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    // The page is laid out from left to right for English only; the other three run from right to
    // left.
    QTest::newRow("English") << QStringLiteral("English") << true;
    QTest::newRow("Farsi") << QStringLiteral("Farsi") << false;
    QTest::newRow("Arabic") << QStringLiteral("Arabic") << false;
    QTest::newRow("Kurdi") << QStringLiteral("Kurdi") << false;
}

// A long label in one language must not push the page's controls past the panel's edge, where the page
// does not scroll sideways.
void TestSSettings::everyControlFitsThePanel()
{
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translation);
    auto restore = qScopeGuard([&translation] { QCoreApplication::removeTranslator(&translation); });
    build();
    // Installing a translator does not by itself turn this page around, so the direction is set by
    // hand.
    page_->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    page_->resize(350, 600);
    page_->show();
    // Positions are final only after the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    QWidget* view = page_->Scroll()->viewport();
    int checked = 0;
    QStringList outside;
    for (QWidget* control : page_->Scroll()->widget()->findChildren<QWidget*>()) {
        // Restricts the check to buttons, lists, sliders and labels. Plain containers and the
        // inner parts of other widgets would only add noise.
        const bool kind = qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                          qobject_cast<QAbstractSlider*>(control) || qobject_cast<QLabel*>(control);
        // Controls hidden on purpose have no meaningful place; the question is asked relative to
        // the page.
        if (!kind || !control->isVisibleTo(page_.get())) continue;
        ++checked;
        // Brings the control into the coordinates of the visible area, where 0 is the left edge
        // whatever the nesting.
        const QRect placed(control->mapTo(view, QPoint()), control->size());
        // QRect::right() is the last column inside the rectangle. In a view 340 wide, a control at
        // 300 with a width of 40 ends at 339 and fits, while a width of 41 ends at 340 and is
        // reported.
        if (placed.left() < 0 || placed.right() >= view->width()) {
            const auto* label = qobject_cast<QLabel*>(control);
            outside << QStringLiteral("%1 \"%2\" at %3..%4")
                           .arg(QLatin1String(control->metaObject()->className()),
                                label ? label->text().left(40) : control->accessibleName())
                           .arg(placed.left())
                           .arg(placed.right());
        }
    }
    // Keeps the test from passing on an empty page or with a filter that lets nothing through.
    QVERIFY(checked > 20);
    // Offenders are collected first and reported together, so one run names each control that
    // sticks out.
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

void TestSSettings::wheelOverAControlScrollsThePage()
{
    QTranslator farsi;
    QVERIFY(farsi.load(QStringLiteral(":/qm/Farsi")));
    QCoreApplication::installTranslator(&farsi);
    auto restore = qScopeGuard([&farsi] { QCoreApplication::removeTranslator(&farsi); });
    build();
    page_->setLayoutDirection(Qt::RightToLeft);
    // Low enough that the page cannot fit, which the check on the scroll bar's maximum confirms
    // before the wheel is used.
    page_->resize(350, 300);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    // Remembers each shown value, so that one comparison at the end reveals any setting the wheel
    // has changed.
    const QMap<QString, QString> before = shown(*page_);
    QScrollBar* scroll = page_->Scroll()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);

    // The wheel turned over each list and the buffer while scrolling down the page, as over any other place.
    const QList<QWidget*> controls{page_->Language(), page_->From(),       page_->Buffer(),
                                   page_->Device(),   page_->SampleType(), page_->SampleRate()};
    for (QWidget* control : controls) {
        // Starts from the top each time, so a position above 0 can only come from the wheel event
        // that follows.
        scroll->setValue(0);
        // A list that has the focus may take the wheel for itself, as the last part of this test
        // shows.
        control->clearFocus();
        const QPointF centre = QRectF(control->rect()).center();
        // An angle of -120 is one notch of an ordinary wheel turned towards the user, which
        // scrolls down.
        QWheelEvent wheel(centre, control->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &wheel);
        QVERIFY2(scroll->value() > 0, qPrintable(control->metaObject()->className()));
    }
    QCOMPARE(shown(*page_), before);
    // A changed language would have opened the restart question, so no open dialog is a second
    // sign that the list was left alone.
    QVERIFY(Dialogs::Open().isEmpty());

    // Chosen first, a list takes the wheel as lists do.
    page_->SampleType()->setFocus();
    // Focus can arrive late, and without it the wheel would scroll the page again instead of
    // changing the list.
    QTRY_VERIFY(page_->SampleType()->hasFocus());
    const QPointF centre = QRectF(page_->SampleType()->rect()).center();
    QWheelEvent wheel(centre, page_->SampleType()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page_->SampleType(), &wheel);
    // One notch moves one entry down, from "Auto" to "Float", the second in the list.
    QCOMPARE(page_->SampleType()->currentData().toString(), QStringLiteral("Float"));
    // The choice made with the wheel reaches the settings as one made with the mouse does.
    QCOMPARE(Settings::get().asample, QStringLiteral("Float"));
}

// Creates the QApplication that the page, its dialogs and the fonts set in initTestCase() depend
// on.
QTEST_MAIN(TestSSettings)
#include "tst_ssettings.moc"
