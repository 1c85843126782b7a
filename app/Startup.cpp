/*
 * Brings the program up in steps whose order matters. Attributes Qt reads while the application
 * object is created are set first; fonts, palette and style sheet follow once it exists. The
 * language is then chosen in a blocking dialog and stored through Settings, and the translation
 * step works from settings.plang, leaving the reading direction in settings.ltr. The style sheet
 * is assembled from fixed text and the build profile's colours, so it depends on no setting.
 */
#include "app/Startup.h"

#include "BuildProfile.h"
#include "app/Service.h"
#include "store/Settings.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QThread>
#include <QTranslator>

namespace Startup {

namespace {
// Start-up needs these answers before any event loop runs, so they run with exec; deleting on close
// lets exec release the dialog as soon as its result is read, however it ends.
WDialog* newBlockingDialog()
{
    // There is no parent to free the dialog, so deletion on close is what releases it. Callers
    // must not touch the pointer, or any widget inside the dialog, once exec has returned.
    auto* dialog = new WDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}
} // namespace

void PrepareApplication()
{
    // Raises the calling thread, so this belongs on the main thread. Threads started later with
    // the default priority inherit it where the platform honours priorities.
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Rounding keeps the scale a whole number: a screen at 125% is drawn at 1 and one at 150% at
    // 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // Matters where Qt can choose between desktop OpenGL and OpenGL ES; the choice is made while
    // the application object is being created.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

void DressApplication()
{
    // A font that fails to register leaves the platform font in place.
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/ft.ttf"));
    // Read each time an icon is turned into a pixmap, so it may be set this late, but it must come
    // before the first icon is rendered for that pixmap to have the screen's full resolution.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt builds per-application paths from this name, so code asking QStandardPaths for them has
    // to run after this call.
    QCoreApplication::setApplicationName(QLatin1String(Profile::AppName));
    QCoreApplication::setApplicationVersion(QLatin1String(Profile::AppVersion));
    // Lets the desktop match the window to its menu entry (Wayland's app id, the taskbar's icon).
    QGuiApplication::setDesktopFileName(QLatin1String(Profile::DesktopId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon")));

    // The platform style etches a light shadow under disabled text; make it invisible.
    QPalette palette = QApplication::palette();
    // Alpha 0 makes the brush fully transparent. Only the disabled group's Light role changes, and
    // on a copy: nothing takes effect until the palette is set back on the application.
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    QApplication::setPalette(palette);

    // Set on the application rather than on a window, so dialogs without a parent and widgets
    // created later are styled too.
    qApp->setStyleSheet(StyleSheet());
}

// Joins pairs of text and colour into one sheet. A fragment usually stops in the middle of a rule:
// the first ends in "WSide {background: ", the side colour follows, and the next fragment opens
// with the "}" that closes the rule. Moving, adding or removing a pair must therefore keep the
// braces balanced across its neighbours.
QString StyleSheet()
{
    // Profile colours go into the sheet exactly as written, so each must be a complete style sheet
    // colour; a malformed one can upset the parsing of the whole sheet, not just its own rule.
    const char* const side = Profile::SideColor;
    const char* const accent = Profile::AccentColor;
    const char* const text = Profile::TextColor;
    const char* const heading = Profile::HeadingColor;
    // Each fragment but the last is followed by its colour.
    const std::pair<const char*, const char*> parts[] = {
        {"Win {background: #000; border: 0px}WSide {background: ", side},
        {"}#SHead {background: ", accent},
        {"}#SHead QLabel {color: #FFF; font-size: 17px; font-weight:bold}#SHead #bytes {font-size: 12px; "
         "font-weight: normal}#SHead #continue {font-size: 12px; font-weight: bold; color: #FFF; background: "
         "transparent; border: 1px solid #FFF; border-radius: 4px; padding: 0px 8px 1px 8px}QToolTip "
         "{font-family: qzfont; "
         "font-size: "
         "12px; background: #222; color: #FFF; padding: 2px}QLabel, QPushButton, QCheckBox, QRadioButton "
         "{color: ",
         text},
        {"; font-family: qzfont; font-size: 14px; padding: 0; border: none; outline: none; margin: "
         "0}QCheckBox::indicator {border: 2px solid ",
         text},
        {"; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: "
         "2px}QCheckBox::indicator:checked {background-color: ",
         accent},
        {"}QGroupBox {border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px solid ", text},
        {"; border-radius: 7px; background-color: #FFF; width: 10px; height: "
         "10px}QRadioButton::indicator::checked "
         "{background-color: ",
         accent},
        {"}QLineEdit, QTextEdit, QTimeEdit {padding: 0px; font-family: qzfont; font-size: 14px; background: "
         "transparent; color: ",
         text},
        {"; border: 1px solid #777; border-radius: 3px;}QTimeEdit:focus, QLineEdit:focus, QTextEdit:focus "
         "{border: "
         "1px solid ",
         accent},
        {";}QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: "
         "url(:/img/arw_down.png)}#search QLineEdit {border-top: 0; border-right: 0; border-left: 0px; "
         "border-bottom: 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px}#search "
         "QLineEdit::focus {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; "
         "border-radius: 0;}QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: "
         "#FFF; "
         "color: #444}QComboBox:disabled {background: #CCC; color: #777}QComboBox::drop-down {width: 28px; "
         "height: 28px; border: 0}QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: "
         "12px}QComboBox QAbstractItemView {selection-background-color: ",
         accent},
        {"; selection-color: #FFF; border: 1px solid #999; background: #FFF; color: #444}QComboBox "
         "QAbstractItemView QScrollBar {background: #FFF}QComboBox QAbstractItemView QScrollBar::handle "
         "{background: #888}QScrollArea {background: transparent}QScrollArea > QWidget > QWidget "
         "{background: "
         "transparent}QScrollBar:horizontal {height: 2px; margin: 0}QScrollBar:vertical {width: 2px; margin: "
         "0}QScrollBar::handle {background: #777}QScrollBar::add-line, QScrollBar::sub-line {border: 0; "
         "height: "
         "0}QScrollBar::up-arrow, QScrollBar::down-arrow {border: 0; width: 0; height: "
         "0}QScrollBar::add-page, "
         "QScrollBar::sub-page {background: none}QTextBrowser {background: #FFF; color: #000; border: 0; "
         "padding-top: 10px}QTextBrowser:focus {border: 0}QTextBrowser QScrollBar::handle {background: ",
         accent},
        {"}QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: 2px}QSlider::handle "
         "{width: "
         "0; height: 0; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: "
         "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ",
         Profile::HandleColor1},
        {", stop:1 ", Profile::HandleColor2},
        {")}QSlider::handle:hover {width: 12px; height: 12px}QDialog {background-color: #222}QDialog > #head "
         "{padding: 7px; border-bottom: 1px solid #000; background: #222}QDialog > #btns {background: #000; "
         "padding-top: 1px;}QDialog > #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: "
         "#222;}QDialog > #btns QPushButton::disabled {color: #AAA}QListWidget {border: none; "
         "show-decoration-selected: 0; outline: 0; font-family: qzfont; font-size: 15px; color: #FFF; "
         "background: "
         "transparent}QListWidget:item {border: none; outline: none; height: 35px; padding-left: "
         "7px}QListWidget:item:selected {background: ",
         accent},
        {"}QMenu {background-color: #222; padding: 1px}QMenu QFrame {background-color: #222}QMenu QLabel "
         "{color: "
         "#FFF; padding: 4px 50px 6px 5px; font-family: qzfont}QMenu QLabel:hover {background: ",
         accent},
        {"}QMenu::item {color: #FFF; padding: 4px 50px 6px 5px; font-family: qzfont}QMenu::item:selected "
         "{background: ",
         accent},
        {"}QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}MError {background: rgba(0, 0, "
         "0, "
         "80%)}MError #Foot {border-radius: 5px; background: #DDD}MError #Btns {border-radius: 5px; "
         "background: "
         "#000}MError QPushButton {padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; "
         "font-size: 13px}MLoad {background: rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: 3px; "
         "padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: 5px}#Body "
         "{background: #000}#submit {border-radius:5px; background: ",
         Profile::ConfirmColor},
        {"}#submit QLabel {font-weight: bold; color: #FFF}#reset {background: ", Profile::AlarmColor},
        {"; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; "
         "margin-top:15px}#error {color: ",
         Profile::AlarmColor},
        {"}#main QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; "
         "font-weight:bold; "
         "margin-bottom: 5px; color: ",
         heading},
        {"}#name {font-size: 14px; color: ", heading},
        {"}#time, #stored {font-size: 11px; color: ", text},
        {"}#desc {font-size: 13px; color: ", text},
        {"}#left {font-size: 12px; font-style: italic; color: ", text},
        {"}#course #name {font-size: 14px; font-weight: bold;}#pub {font-size: 13px; font-weight:bold; "
         "color: ",
         text},
        {"}#size {font-size: 13px; font-weight:bold; color: ", text},
        {"}", nullptr},
    };
    QString sheet;
    // Order counts as well as content: between selectors of equal weight the later rule wins. The
    // final pair has a null colour, so only its closing brace is added.
    for (const auto& part : parts) {
        sheet += QString::fromLatin1(part.first);
        if (part.second) sheet += QString::fromLatin1(part.second);
    }
    return sheet;
}

// The match is exact, case included. With "English", "Farsi" and "Arabic", a preferred "Arabic"
// gives row 2, while "German" is not found (-1) and gives row 1. The fallback is a real row only
// when the list has at least two names.
int LanguageRow(const QStringList& names, const QString& preferred)
{
    const int row = names.indexOf(preferred);
    return row >= 0 ? row : 1;
}

// The system's language comes back as Qt's English name for it, for example "German" for
// QLocale::German, so it preselects a row only if the list spells the name the same way.
QString PreferredLanguage(const QString& configured, QLocale::Language system)
{
    return configured.isEmpty() ? QLocale::languageToString(system) : configured;
}

// Blocks until the dialog ends, then stores the name last chosen. The list must hold the names
// exactly as they are to be stored, because the text of the row is what gets saved.
void ChooseLanguage(Settings& settings, const QString& languages)
{
    // Splitting gives at least one item, even for an empty text. Past the check for a single name
    // there are therefore two or more, which the fallback to row 1 in LanguageRow relies on.
    const QStringList names = languages.split(QLatin1Char('&'));
    if (names.size() == 1) {
        settings.SaveLanguage(names.first());
        return;
    }
    auto* dialog = newBlockingDialog();
    dialog->Title(QLatin1String(Profile::AppName) + QStringLiteral(" Language"));
    auto* list = new QListWidget;
    // The list has no label of its own, so a screen reader is given the dialog's title; this has
    // to come after the title is set.
    list->setAccessibleName(dialog->windowTitle());
    list->addItems(names);
    // The profile's language wins over the system's. The row is selected before the signals below
    // are connected, so the starting choice is read from the current item instead of arriving
    // through them.
    list->setCurrentRow(LanguageRow(
        names, PreferredLanguage(QLatin1String(Profile::PreferredLanguage), QLocale::system().language())));
    dialog->Body(list);
    // The list goes with the dialog, however that ends, so the choice is followed as it changes.
    QString chosen = list->currentItem() ? list->currentItem()->text() : QString();
    // The reference to the local variable holds because exec returns before this function does.
    // With the dialog as context, the connection also ends when the dialog is destroyed.
    QObject::connect(list, &QListWidget::currentTextChanged, dialog,
                     [&chosen](const QString& text) { chosen = text; });
    // A screen reader chooses by selecting an item, which leaves the current one where it was.
    QObject::connect(list, &QListWidget::itemSelectionChanged, dialog, [list, &chosen] {
        // An emptied selection leaves the earlier choice standing. The list's default mode selects
        // one row at most, so the first item is the whole selection.
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (!selected.isEmpty()) chosen = selected.first()->text();
    });
    // No translation is loaded yet, so the button's text is a plain literal.
    dialog->Button(QStringLiteral("Select"), [dialog] { dialog->setResult(1); });
    // The result is not looked at: closing the dialog without the button also stores the current
    // choice, which is the preselected row if nothing was touched. The dialog and its list are
    // gone after this line, so only the copied text may be used.
    dialog->exec();
    settings.SaveLanguage(chosen);
}

// For "English" this sets the help base ending in "/en", loads ":/qm/English.qm" and then looks
// for Qt's own "qtbase_en". A missing Qt translation is no failure; only a missing translation of
// the program gives null.
QTranslator* InstallTranslation(Settings& settings)
{
    // Done before anything is loaded, so help addresses follow the language even when its
    // translation cannot be found.
    Service::SetHelpBase(Service::HelpBaseFor(settings.plang));
    auto* translator = new QTranslator;
    // Stored without the ".qm" suffix; the loader retries without it.
    if (translator->load(QStringLiteral(":/qm/") + settings.plang + QStringLiteral(".qm"))) {
        QCoreApplication::installTranslator(translator);
        // Qt's own words (the file dialog, its buttons, the standard context menus) in the same language,
        // from the system's Qt translations; a language the system has none for keeps them in English.
        auto* toolkit = new QTranslator(translator);
        // The toolkit's translator is a child of ours, so deleting the returned one removes both.
        // Qt asks the translator installed last first; texts it lacks fall through to ours.
        if (toolkit->load(QStringLiteral("qtbase_") + Service::LanguageCode(settings.plang),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(toolkit);
        else
            delete toolkit;
    } else {
        // It was never installed, so it can simply be deleted, and the null tells the caller there
        // is nothing to own.
        delete translator;
        translator = nullptr;
    }
    // Each translation states its direction under the key "direction". The lookup must follow the
    // installation; with no translator it returns the key itself, which is not "ltr", so the flag
    // becomes false and the layout right-to-left.
    settings.ltr = QCoreApplication::translate("QObject", "direction") == QLatin1String("ltr");
    // Dialogs and other top-level windows take the application's direction. Qt reads it from a key of
    // its own that our translations lack, and resets it on each translator change, so it is set after
    // installing. The main window and the side panel set theirs explicitly.
    QApplication::setLayoutDirection(settings.ltr ? Qt::LeftToRight : Qt::RightToLeft);
    // The application does not take ownership: the caller must keep the translator alive as long
    // as translated texts are needed.
    return translator;
}

// Uses plain literals and no Settings, so it can be shown whether or not a language has been
// chosen or a translation installed.
int DatabaseErrorBox()
{
    auto* dialog = newBlockingDialog();
    dialog->Button(QStringLiteral("Close APP"), {});
    dialog->Message(QStringLiteral("<div>") + QStringLiteral("DbErr.") + QStringLiteral("</div>"), false);
    // The dialog is deleted as exec ends; the returned number is all that remains of it.
    return dialog->exec();
}

} // namespace Startup
