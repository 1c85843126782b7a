#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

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
    // Everything is stored by now (the window's close stopped the engine and stored what it had). The process
    // ends here, without the toolkit's teardown: Qt 5.15's PulseAudio plug-in disconnects from the sound
    // server at exit without holding its main loop's lock, and that race ended clean closes with libpulse's
    // assertion, an abort the desktop reports as a crash.
    Database::Close();
    std::fflush(nullptr);
    std::_Exit(result);
}
