/*
 * Switches the side panel between the course list, the welcome page, a course's contents, the
 * downloads and the settings, all stacked in one layout and shown or hidden in place. The
 * constructor builds the list and the welcome page; Init adds the other three, whose pointers are
 * null until then, so code that can run earlier checks them. Requests from the pages are mostly
 * passed on as this panel's own signals. Adding a package runs from the file chooser through
 * reading and checking to CourseLibrary, and the list is then rebuilt unless a course is open.
 */
#include "library/WSide.h"

#include "downloads/DownloadQueue.h"
#include "downloads/SDownloads.h"
#include "library/CourseLibrary.h"
#include "library/CoursePackage.h"
#include "library/PreparedContents.h"
#include "library/RowInput.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/StoreErrors.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

WSide::WSide(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The pages are laid out for this width; below the player area the window lifts the maximum.
    setFixedWidth(panelWidth);
    setMinimumHeight(0);
    setLayoutDirection(Settings::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    courses = new SCourses;
    layout->addWidget(courses);
    welcome = new SWelcome;
    layout->addWidget(welcome);
    // Open and Continue are joined signal to signal: the panel only relays them, and whoever
    // listens to it opens the course.
    connect(courses, &SCourses::Open, this, &WSide::OpenCourse);
    connect(courses, &SCourses::Continue, this, &WSide::ContinueCourse);
    connect(courses, &SCourses::Changed, this, &WSide::ShowCourses);
    connect(courses->AddButton(), &QPushButton::clicked, this, &WSide::ChooseCourses);
    connect(welcome->AddButton(), &QPushButton::clicked, this, &WSide::ChooseCourses);

    courses->hide();
    welcome->hide();
    // A false result from Load puts the welcome page in the list's place, here and in ShowCourses.
    if (!courses->Load()) welcome->show();
    RowInput::FocusFirst(courses);
}

// The order matters: the settings and contents pages both take the downloads page in their
// constructors, and the list takes its queue. A second call would add a second set of pages to the
// layout.
void WSide::Init()
{
    downloads = new SDownloads;
    layout->addWidget(downloads);
    // The settings page applies the stored download window as it is built.
    settings = new SSettings(downloads);
    layout->addWidget(settings);
    contents = new SCourse(downloads, this);
    layout->addWidget(contents);
    connect(contents, &SCourse::EntryClicked, this, &WSide::EntryClicked);
    connect(contents, &SCourse::ContinueClicked, this, &WSide::ContinueLesson);
    connect(contents, &SCourse::DeleteFiles, this, &WSide::DeleteFiles);
    connect(contents, &SCourse::AddDownload, this, &WSide::AddDownload);
    connect(contents->Back(), &QPushButton::clicked, this, &WSide::CloseCourse);
    connect(courses->DownloadsButton(), &QPushButton::clicked, this, [this] { showPage(downloads); });
    connect(courses->SettingsButton(), &QPushButton::clicked, this, [this] { showPage(settings); });
    connect(welcome->SettingsButton(), &QPushButton::clicked, this, [this] { showPage(settings); });
    connect(downloads->Back(), &QPushButton::clicked, this, &WSide::ShowCourses);
    courses->SetDownloads(downloads->Queue());
    connect(courses, &SCourses::ShowDownloads, this, [this] { showPage(downloads); });
    connect(settings->Back(), &QPushButton::clicked, this, &WSide::ShowCourses);

    // The contents page's marks follow the download list's fetching.
    DownloadQueue* queue = downloads->Queue();
    // The queue reports its own row id while the contents page knows entries by mid, so the id is
    // looked up among the queue's items. An id no longer in the list matches nothing and is
    // ignored.
    const auto restat = [queue, page = contents](qint64 id) {
        for (const DownloadQueue::Item& item : queue->Items())
            if (item.row.id == id) page->Restat(item.row.mid);
    };
    // The contents page is the context object, so these connections end with it and the captured
    // pointer is not used after its deletion.
    connect(queue, &DownloadQueue::Progress, contents, [restat](qint64 id, double) { restat(id); });
    connect(queue, &DownloadQueue::Stopped, contents, [restat](qint64 id, int, int) { restat(id); });
    // A finished file has left the list by then: the folder is read again.
    connect(queue, &DownloadQueue::Removed, contents, &SCourse::Reread);
}

// Shows one of the two pages made in Init and hides the other. There is no null check because the
// connections that lead here are made in Init, after both pages exist.
void WSide::showPage(QWidget* page)
{
    emit LogoView();
    courses->hide();
    welcome->hide();
    downloads->setVisible(page == downloads);
    settings->setVisible(page == settings);
}

void WSide::ShowCourses()
{
    // Cleared here and set in ShowCourse; AddCourses reads it to decide whether it may rebuild the
    // list.
    courseShown = false;
    if (contents) contents->hide();
    if (downloads) downloads->hide();
    if (settings) settings->hide();
    courses->hide();
    welcome->hide();
    if (!courses->Load()) welcome->show();
    RowInput::FocusFirst(courses);
}

void WSide::ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
                       const QJsonObject& user)
{
    // Parses the contents first, then continues as the overload that takes them prepared.
    ShowCourse(folder, info, PreparedContents::Read(data, user, folder.absolutePath()));
}

void WSide::ShowCourse(const QDir& folder, const QJsonObject& info, const PreparedContents& read)
{
    courseShown = true;
    courses->setEnabled(false);
    courses->hide();
    welcome->hide();
    if (downloads) downloads->hide();
    if (settings) settings->hide();
    if (contents) contents->Show(folder, info, read);
}

QString WSide::DefaultStorage()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Velmora");
}

QString WSide::PackageFilter()
{
    // The dialog would show the pattern as part of a right-to-left name, reordered to "(velmora.*)"; it
    // shows the name alone, which carries the pattern isolated left to right.
    const QString pattern = QStringLiteral("(*.velmora)");
    // The pattern appears twice: the isolated copy is for the reader, and the plain one at the end
    // is where Qt takes the file pattern from.
    return tr("Course Packages") + QLatin1Char(' ') + TextDirection::isolated(pattern) + QLatin1Char(' ') +
           pattern;
}

void WSide::ChooseCourses()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Choose Course Package"), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        PackageFilter(), nullptr, QFileDialog::HideNameFilterDetails);
    // The name is empty when the dialog was cancelled, and nothing is said then.
    if (!file.isEmpty()) AddCourses(file);
}

bool WSide::AddCourses(const QString& file)
{
    CoursePackage package;
    // The package is read before the folder is asked for, so an unusable file is reported without
    // a needless second dialog. Only the paths are handed on, so the other overload reads the file
    // again.
    if (!readPackage(file, package)) return false;
    const QString start = DefaultStorage();
    // The chooser opens inside the default folder, so accepting it as offered gives the default.
    QDir().mkpath(start);
    const QString base = QFileDialog::getExistingDirectory(this, tr("Choose Storage Folder"), start,
                                                           QFileDialog::ShowDirsOnly);
    if (base.isEmpty()) return false;
    return AddCourses(file, base);
}

bool WSide::AddCourses(const QString& file, const QString& base)
{
    CoursePackage package;
    if (!readPackage(file, package)) return false;
    // mkpath also succeeds when the folder already exists, so this fails only if the folder is
    // missing and cannot be made.
    if (!QDir().mkpath(base)) {
        message(tr("Storage Folder %1.").arg(QDir::toNativeSeparators(base).toHtmlEscaped()));
        return false;
    }
    const CourseLibrary::Added result = CourseLibrary::Add(package, base);
    if (StoreErrors::Report(result.error)) return false;
    // Courses already present do not stop the others. With three courses of which one is present,
    // the dialog names that one, the list is rebuilt and the result is true; with all three
    // present, the dialog names them and the result is false.
    if (!result.present.isEmpty()) {
        QStringList names;
        // The names are joined with line-break markup, so each is escaped first; otherwise a name
        // holding markup characters would be read as part of the message's formatting.
        for (const QString& name : result.present)
            names << name.toHtmlEscaped();
        message(tr("Courses Present %1.").arg(names.join(QStringLiteral("<br>"))));
    }
    // An open course keeps the panel; the list is rebuilt when it is closed.
    if (!result.added.isEmpty() && !courseShown) ShowCourses();
    return !result.added.isEmpty();
}

// Fills package and returns true only when it has no problem. Every other outcome shows one dialog
// naming the file, so callers just return without a message of their own.
bool WSide::readPackage(const QString& file, CoursePackage& package)
{
    QFile input(file);
    const QString shown = QFileInfo(file).fileName().toHtmlEscaped();
    if (!input.open(QIODevice::ReadOnly)) {
        message(tr("Package Unreadable %1.").arg(shown));
        return false;
    }
    // One byte past the limit is enough to tell an oversized file.
    package = CoursePackage::Read(input.read(CoursePackage::maxBytes + 1));
    switch (package.problem) {
    case CoursePackage::Problem::None:
        return true;
    case CoursePackage::Problem::Foreign:
        message(tr("Package Foreign %1.").arg(shown));
        break;
    case CoursePackage::Problem::PackageId:
        message(tr("Package Identifier %1.").arg(shown));
        break;
    case CoursePackage::Problem::Empty:
        message(tr("Package Empty %1.").arg(shown));
        break;
    case CoursePackage::Problem::Course:
        // badCourse counts from zero and the message from one: index 0 is shown as course 1.
        message(tr("Package Course %1 %2.").arg(shown).arg(package.badCourse + 1));
        break;
    }
    return false;
}

void WSide::message(const QString& text)
{
    // Belongs to the top-level window rather than to this panel, so the window deletes it at the
    // latest.
    auto* dialog = new WDialog(window());
    dialog->Message(text, true);
}
