#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDir>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    Startup::PrepareApplication();
    QApplication app(argc, argv);
    InitResources();
    Startup::DressApplication();

    // Course package files to add, as the file manager passes them. With a player already running on this
    // data folder they go to its window, which comes forward, and this process ends before it opens the
    // database.
    const QStringList files = SingleInstance::Files(app.arguments().mid(1), QDir::currentPath());
    SingleInstance instance(Platform::DataFolder());
    if (!instance.Claim()) {
        if (instance.Send(files)) return 0;
        std::fprintf(stderr,
                     "Velmora is already running on %s but does not answer; close it and start again.\n",
                     qPrintable(QDir::toNativeSeparators(Platform::DataFolder())));
        return 1;
    }

    // Files of starts that come while this one is still coming up (the language question) wait for the
    // window.
    QStringList early = files;
    const QMetaObject::Connection waiting = QObject::connect(
        &instance, &SingleInstance::Started, [&early](const QStringList& more) { early << more; });

    if (!Database::Open()) return Startup::DatabaseErrorBox();

    Settings settings;
    if (settings.plang.isEmpty()) Startup::ChooseLanguage(settings);
    QTranslator* translator = Startup::InstallTranslation(settings);

    auto* win = new Win;
    QObject::disconnect(waiting);
    QObject::connect(&instance, &SingleInstance::Started, win, &Win::AddFiles);
    if (!early.isEmpty()) win->AddFiles(early);
    const int result = app.exec();
    delete win;
    delete translator;
    // Everything is stored by now (the window's close stopped the engine and stored what it had). The process
    // ends here, without the toolkit's teardown: Qt 5.15's PulseAudio plug-in disconnects from the sound
    // server at exit without holding its main loop's lock, and that race ended clean closes with libpulse's
    // assertion, an abort the desktop reports as a crash.
    Database::Close();
    instance.Release();
    std::fflush(nullptr);
    std::_Exit(result);
}
