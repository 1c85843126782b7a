#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char* argv[])
{
    Startup::PrepareApplication();
    QApplication app(argc, argv);
    InitResources();
    Startup::DressApplication();

    if (!Database::Open()) return Startup::DatabaseErrorBox();

    Settings settings;
    if (settings.plang.isEmpty()) Startup::ChooseLanguage(settings);
    QTranslator* translator = Startup::InstallTranslation(settings);

    auto* win = new Win;
    const int result = app.exec();
    delete win;
    delete translator;
    return result;
}
