// velmora-add PACKAGE BASE: adds the courses of a ".velmora" package file to the player's library, as the
// "Add Course" button does, with BASE as the storage folder, without a window. Scripts (the demo) use it.
#include "library/CourseLibrary.h"
#include "library/CoursePackage.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err << "usage: velmora-add PACKAGE BASE\n";
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args[1] << ": " << file.errorString() << "\n";
        return 1;
    }
    const CoursePackage package = CoursePackage::Read(file.read(CoursePackage::maxBytes + 1));
    if (!package.Valid()) {
        err << args[1] << " is not a course package\n";
        return 1;
    }
    // The database has one writer at a time: a running player is told instead.
    SingleInstance instance(Platform::DataFolder());
    if (!instance.Claim()) {
        err << "Velmora is running: open the file with it instead (velmora " << args[1] << ")\n";
        return 1;
    }
    if (!Database::Open()) {
        err << "cannot open the database in the data folder\n";
        return 1;
    }
    const CourseLibrary::Added added = CourseLibrary::Add(package, args[2]);
    if (added.error.type() != QSqlError::NoError) {
        err << "nothing added: " << added.error.text() << "\n";
        return 1;
    }
    QTextStream out(stdout);
    for (const QString& name : added.added)
        out << "added: " << name << "\n";
    for (const QString& name : added.present)
        out << "already in the library: " << name << "\n";
    return 0;
}
