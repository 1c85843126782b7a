#pragma once

#include <QString>
#include <QStringList>

class QTranslator;
class Settings;

// The steps of bringing the program up, kept apart from main so each can be tested.
namespace Startup {

// Thread priority, high-DPI and OpenGL attributes: must run before the application object exists.
void PrepareApplication();
// Fonts, icon, palette and style sheet of a freshly created application.
void DressApplication();

QString StyleSheet();

// The row preselected in the first-start language list: the first name equal to the preferred
// one, else row 1 (not 0).
int LanguageRow(const QStringList& names, const QString& preferred);
// The build's preferred language, or the English name of the system locale's language.
QString PreferredLanguage();
// Asks for the language on the very first start and stores it.
void ChooseLanguage(Settings& settings);
// Installs ":/qm/<language>", sets the help base and the direction flag; returns the translator
// (owned by the caller), or null when none could be loaded.
QTranslator* InstallTranslation(Settings& settings);

// Shown when the database cannot be opened; returns the dialog's result.
int DatabaseErrorBox();

} // namespace Startup
