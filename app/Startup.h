#pragma once

#include "BuildProfile.h"

#include <QLocale>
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
// The build's preferred language when it has one, otherwise the English name of the system's language.
QString PreferredLanguage(const QString& configured, QLocale::Language system);
// Asks for the language on the very first start and stores it; a list of one name is stored without asking.
void ChooseLanguage(Settings& settings, const QString& languages = QLatin1String(Profile::Languages));
// Installs ":/qm/<language>", sets the help base, the direction flag and the direction of the
// application's windows; returns the translator (owned by the caller), or null when none could be loaded.
QTranslator* InstallTranslation(Settings& settings);

// Shown when the database cannot be opened; returns the dialog's result.
int DatabaseErrorBox();

} // namespace Startup
