/*
 * Checks the steps the application takes at start: style sheet, language choice, translation,
 * service addresses and the database error box. A language name goes from Settings::plang into
 * InstallTranslation, which sets Settings::ltr and leaves application-wide state that help
 * addresses, button words and dialog direction depend on; tests that install a translator
 * therefore take it out again. A modal dialog blocks its caller, so a test queues a zero timer
 * first and acts on the dialog from inside its event loop. Tests that need settings open the test
 * database before they create a Settings object.
 */
#include "BuildProfile.h"
#include "app/Resources.h"
#include "app/Service.h"
#include "app/Startup.h"
#include "store/Settings.h"
#include "support/TestData.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {
// Presses the named button of the dialog that is open at that moment.
void pressLater(const QString& text, QStringList* seenRows = nullptr, QString* current = nullptr)
{
    // The timer must be queued before the call that opens the dialog: that call blocks in its own
    // event loop, and the timer fires there, when the dialog is the active modal widget. The
    // lambda copies the text and the two pointers, so whatever seenRows and current point to must
    // live until the dialog has closed.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<WDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (auto* list = dialog->findChild<QListWidget*>()) {
            // Rows and current item are read before the click, because the click can end the
            // dialog and take the list with it.
            if (seenRows)
                for (int i = 0; i < list->count(); ++i)
                    *seenRows << list->item(i)->text();
            if (current) *current = list->currentItem()->text();
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                // Without this return the loop would go on through the other buttons and reach
                // QFAIL although the right one had been pressed.
                return;
            }
        QFAIL("button not found");
    });
}
} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data runs before
// the test it is named after and fills a table; the test body then runs once per row.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void styleSheetIsExact();
    void languageRow_data();
    void languageRow();
    void firstStartOffersTheListWithFarsiCurrent();
    void singleLanguageIsStoredWithoutAsking();
    void preferredLanguage_data();
    void preferredLanguage();
    void translationSetsDirectionAndHelpBase_data();
    void translationSetsDirectionAndHelpBase();
    void missingTranslationShowsKeys();
    void toolkitWordsFollowTheLanguage_data();
    void toolkitWordsFollowTheLanguage();
    void serviceAddressCarriesBuildValues();
    void versionNotice_data();
    void versionNotice();
    void databaseErrorBoxReturnsItsResult();
    void startupDialogsDeleteThemselves_data();
    void startupDialogsDeleteThemselves();
    void dialogsFollowTheTranslationsDirection_data();
    void dialogsFollowTheTranslationsDirection();
};

// Qt Test recognises this slot by its name and calls it once before the first test, so what
// InitResources sets up is there for the tests that follow.
void TestStartup::initTestCase()
{
    InitResources();
}

void TestStartup::styleSheetIsExact()
{
    // The file is opened without QIODevice::Text, so line ends count as stored. The directory
    // macro has to expand to a string literal, because it is joined to the path at compile time.
    QFile expected(QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/stylesheet.txt"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(Startup::StyleSheet(), QString::fromUtf8(expected.readAll()));
}

// The rule behind the rows: the index of the first name equal to the preferred one, or 1 when none
// is equal. So "fa" and "english" both give 1 in a list of English and Farsi, and "A" in A, B, A
// gives 0.
void TestStartup::languageRow_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("row");
    const QStringList two{"English", "Farsi"};
    QTest::newRow("code fa matches no name: row 1") << two << "fa" << 1;
    QTest::newRow("English preselected") << two << "English" << 0;
    QTest::newRow("Farsi preselected") << two << "Farsi" << 1;
    QTest::newRow("match is exact, case-sensitive") << two << "english" << 1;
    QTest::newRow("first match wins") << QStringList{"A", "B", "A"} << "A" << 0;
    QTest::newRow("third name") << QStringList{"English", "Farsi", "Arabic"} << "Arabic" << 2;
}

void TestStartup::languageRow()
{
    QFETCH(QStringList, names);
    QFETCH(QString, preferred);
    QFETCH(int, row);
    QCOMPARE(Startup::LanguageRow(names, preferred), row);
}

void TestStartup::firstStartOffersTheListWithFarsiCurrent()
{
    // Declared before the settings, so it is destroyed after them.
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    QStringList rows;
    QString current;
    pressLater(QStringLiteral("Select"), &rows, &current);
    Startup::ChooseLanguage(settings);
    // The profile keeps its languages in one string joined by '&', and the dialog must list them
    // in that same order.
    QCOMPARE(rows, QString::fromLatin1(Profile::Languages).split(QLatin1Char('&')));
    QCOMPARE(current, QStringLiteral("Farsi"));
    QCOMPARE(settings.plang, QStringLiteral("Farsi"));
    // A second Settings object, created after the choice, carries the value only if it was written
    // to the store and not merely set on the first object.
    Settings reloaded;
    QCOMPARE(reloaded.plang, QStringLiteral("Farsi"));
}

void TestStartup::singleLanguageIsStoredWithoutAsking()
{
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    // A dialog here would block the test, so its absence is what lets this return.
    Startup::ChooseLanguage(settings, QStringLiteral("Kurdi"));
    QCOMPARE(settings.plang, QStringLiteral("Kurdi"));
    // The second half decides: with no top-level widgets there is no modal one either, and if some
    // are left over, none of them may be an active modal dialog.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void TestStartup::preferredLanguage_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<QString>("preferred");
    // A non-empty build value is passed on as it is, even when it matches no language name. An
    // empty one gives way to Qt's English name of the system language, which is "Persian" and not
    // "Farsi".
    QTest::newRow("build value wins") << "fa" << QLocale::English << "fa";
    QTest::newRow("empty: English system locale") << "" << QLocale::English << "English";
    QTest::newRow("empty: Persian system locale") << "" << QLocale::Persian << "Persian";
}

void TestStartup::preferredLanguage()
{
    QFETCH(QString, configured);
    QFETCH(QLocale::Language, system);
    QFETCH(QString, preferred);
    QCOMPARE(Startup::PreferredLanguage(configured, system), preferred);
    // With "English&Farsi" an English system preselects English; "Persian" matches no name and gives row 1.
    QCOMPARE(Startup::LanguageRow({"English", "Farsi"}, preferred),
             preferred == QLatin1String("English") ? 0 : 1);
}

void TestStartup::translationSetsDirectionAndHelpBase_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << "English" << true << "/en";
    QTest::newRow("Farsi") << "Farsi" << false << "/fa";
    QTest::newRow("Arabic") << "Arabic" << false << "/ar";
    // Help pages use "ku" for Kurdi, while the subtitle rules name the same interface language
    // "ckb"; the two mappings are separate and must not be merged.
    QTest::newRow("Kurdi") << "Kurdi" << false << "/ku";
}

void TestStartup::translationSetsDirectionAndHelpBase()
{
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QFETCH(QString, suffix);
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    // The language is set directly on the object, which stands in for the dialog:
    // InstallTranslation takes the name from the settings passed to it.
    settings.plang = language;
    QTranslator* translator = Startup::InstallTranslation(settings);
    QVERIFY(translator);
    QCOMPARE(settings.ltr, ltr);
    QCOMPARE(Service::HelpBase(), QLatin1String(Profile::HelpHost) + suffix);
    QCOMPARE(Service::HelpUrl(QStringLiteral("errors#fopen")),
             QStringLiteral("https://") + QLatin1String(Profile::HelpHost) + suffix +
                 QStringLiteral("/player/help/errors#fopen"));
    // The caller owns the returned translator. It is taken out and deleted so that the next row,
    // and the test that expects bare keys, start without one.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

void TestStartup::missingTranslationShowsKeys()
{
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    settings.plang = QStringLiteral("Klingon");
    // A language without a translation gives a null translator and leaves ltr false, the
    // right-to-left case. With no translator installed, translate returns its source text, so the
    // keys themselves appear on screen.
    QVERIFY(!Startup::InstallTranslation(settings));
    QCOMPARE(settings.ltr, false);
    QCOMPARE(QCoreApplication::translate("MError", "App UpNew."), QStringLiteral("App UpNew."));
}

void TestStartup::toolkitWordsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("English") << "English"
                             << "Cancel";
    QTest::newRow("Farsi") << "Farsi" << QStringLiteral("\u0627\u0646\u0635\u0631\u0627\u0641");
    // The system has no Qt translation for it: Qt's words stay English, ours are translated.
    QTest::newRow("Kurdi") << "Kurdi"
                           << "Cancel";
}

void TestStartup::toolkitWordsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    settings.plang = language;
    // Owning the translator this way also covers the early returns of the checks below:
    // QTranslator's destructor removes it from the application.
    std::unique_ptr<QTranslator> translator(Startup::InstallTranslation(settings));
    QVERIFY(translator);
    // The standard buttons of the file dialog and the message boxes.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // Words that Qt supplies itself must go back to English too, so whatever was loaded for them
    // has to leave together with the returned translator.
    translator.reset();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

void TestStartup::serviceAddressCarriesBuildValues()
{
    const QUrl address(Service::Address());
    QCOMPARE(address.path(), QStringLiteral("/"));
    const QUrlQuery query(address);
    QCOMPARE(query.queryItemValue(QStringLiteral("p")), QStringLiteral("1"));
    // Version 33 is the one the rows of versionNotice are measured against; raising it shifts the
    // limits there as well.
    QCOMPARE(query.queryItemValue(QStringLiteral("v")), QStringLiteral("33"));
    QCOMPARE(query.queryItemValue(QStringLiteral("u")), QLatin1String(Profile::BuildId));
    QCOMPARE(QString::fromLatin1(Profile::BuildId).size(), 24);

    const QUrl version(Service::VersionAddress());
    QCOMPARE(version.path(), QStringLiteral("/player/"));
    QCOMPARE(version.query(), address.query());
    QCOMPARE(version.host(), address.host());
}

// The body holds two numbers, the oldest supported version and the newest one. For version 33 the
// rows follow this order: newest not above 33 gives 0, oldest above 33 gives 550, anything else
// gives 1. So 33-34 gives 1 and 34-34 gives 550. A body that is not exactly two numbers gives 0.
void TestStartup::versionNotice_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("notice");
    QTest::newRow("30-34: a newer version exists") << QByteArray("30-34") << 1;
    QTest::newRow("33-34: still supported") << QByteArray("33-34") << 1;
    QTest::newRow("34-34: no longer supported") << QByteArray("34-34") << 550;
    QTest::newRow("34-40") << QByteArray("34-40") << 550;
    QTest::newRow("34: one part") << QByteArray("34") << 0;
    QTest::newRow("33-33: up to date") << QByteArray("33-33") << 0;
    QTest::newRow("a-b: not numbers") << QByteArray("a-b") << 0;
    QTest::newRow("three parts") << QByteArray("30-34-35") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("10-20: older than us") << QByteArray("10-20") << 0;
}

void TestStartup::versionNotice()
{
    QFETCH(QByteArray, body);
    QFETCH(int, notice);
    QCOMPARE(Service::VersionNotice(body), notice);
}

void TestStartup::databaseErrorBoxReturnsItsResult()
{
    QString message;
    QTimer::singleShot(0, [&message] {
        auto* dialog = qobject_cast<WDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The label texts are collected before the button is pressed, since the labels may be gone
        // once the dialog has ended.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            message += label->text();
        QPushButton* close = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Close APP")) close = button;
        QVERIFY(close);
        close->click();
    });
    // The button has no action, so the dialog ends rejected and that is the exit code.
    QCOMPARE(Startup::DatabaseErrorBox(), 0);
    // No translator is installed here, so the message appears as its key.
    QVERIFY(message.contains(QStringLiteral("DbErr.")));
}

void TestStartup::startupDialogsDeleteThemselves_data()
{
    QTest::addColumn<bool>("language");
    QTest::addColumn<QString>("ending");
    for (const bool language : {true, false}) {
        const char* const dialog = language ? "language" : "database error";
        // Deleting an open dialog is how the tests clear the screen, and what its owner may do.
        for (const char* ending : {"button", "escape", "deleted"})
            QTest::addRow("%s, %s", dialog, ending) << language << QString::fromLatin1(ending);
    }
}

void TestStartup::startupDialogsDeleteThemselves()
{
    QFETCH(bool, language);
    QFETCH(QString, ending);
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    QPointer<WDialog> seen;
    // Capturing by reference works because the call below does not return before the dialog has
    // ended, so the locals are still alive when the timer fires.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<WDialog*>(QApplication::activeModalWidget());
        QVERIFY(seen);
        // Row 0 is English, while the dialog opens with Farsi current. Moving the row shows that
        // the result comes from the row at the end and not from the initial one. The error box has
        // no list and skips this.
        if (auto* list = seen->findChild<QListWidget*>()) list->setCurrentRow(0);
        if (ending == QLatin1String("deleted")) {
            delete seen;
        } else if (ending == QLatin1String("escape")) {
            QTest::keyClick(seen, Qt::Key_Escape);
        } else {
            const QString text = language ? QStringLiteral("Select") : QStringLiteral("Close APP");
            for (QPushButton* button : seen->findChildren<QPushButton*>())
                if (button->text() == text) button->click();
        }
    });
    if (language) {
        Startup::ChooseLanguage(settings);
        // However the dialog ends, the row current at its end is the choice.
        QCOMPARE(settings.plang, QStringLiteral("English"));
    } else {
        QCOMPARE(Startup::DatabaseErrorBox(), 0);
    }
    // No event loop runs between the return of the call and this check, so a deletion merely
    // queued for later would be caught.
    QVERIFY(seen.isNull());
    // allWidgets includes hidden widgets, so a dialog that was closed but not deleted is found as
    // well.
    for (QWidget* widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<WDialog*>(widget));
}

void TestStartup::dialogsFollowTheTranslationsDirection_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("English: left to right") << "English" << Qt::LeftToRight;
    QTest::newRow("Farsi: right to left") << "Farsi" << Qt::RightToLeft;
}

void TestStartup::dialogsFollowTheTranslationsDirection()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    TestData data;
    QVERIFY(data.openDatabase());
    Settings settings;
    settings.plang = language;
    QTranslator* translator = Startup::InstallTranslation(settings);
    QVERIFY(translator);
    // The guard runs on early returns too, as a failed check leaves the function at once. The
    // layout direction belongs to the whole application and would otherwise carry over. The window
    // is declared later, so it and its dialog are destroyed before the translator goes.
    auto restore = qScopeGuard([translator] {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    // The side panel's rule.
    QCOMPARE(settings.ltr ? Qt::LeftToRight : Qt::RightToLeft, direction);

    // The main window keeps itself left to right whatever the language; the dialogs over it do not.
    QWidget window;
    // Qt passes a widget's direction to its children but not to a child that is itself a window,
    // so this setting must not reach the dialog.
    window.setLayoutDirection(Qt::LeftToRight);
    window.setGeometry(200, 150, 900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* dialog = new WDialog(&window);
    QPushButton* later = dialog->Button(QStringLiteral("Later"));
    QPushButton* restart = dialog->Button(QStringLiteral("Restart"));
    dialog->Message(QStringLiteral("Language Change Restart."), true);
    QCOMPARE(dialog->layoutDirection(), direction);
    // The button added first stands on the leading side: Later is left of Restart when reading
    // left to right and right of it otherwise. The strict comparison also rules out an overlap.
    if (direction == Qt::LeftToRight)
        QVERIFY(later->geometry().right() < restart->geometry().left());
    else
        QVERIFY(later->geometry().left() > restart->geometry().right());
}

// This variant of main creates a QApplication, which the widgets and dialogs here need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
