#pragma once

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>

struct CourseEntry;
class CoursePackage;
struct PreparedContents;
class QVBoxLayout;
class SCourse;
class SCourses;
class SDownloads;
class SSettings;
class SWelcome;

// The side panel beside the player area: the library's pages, one visible at a time.
class WSide : public QFrame
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 350;

    explicit WSide(QWidget* parent = nullptr);

    // Creates the pages that need the player area; called once the window has it.
    void Init();
    // Back to the library: every page hidden, then the course list rebuilt (or the welcome page).
    void ShowCourses();
    // A course was opened: its contents replace the list.
    void ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& contents,
                    const QJsonObject& user);
    // The same with the contents read already.
    void ShowCourse(const QDir& folder, const QJsonObject& info, const PreparedContents& read);

    // Adds the courses of a package file (the "Add Course" buttons, a file dropped on the window):
    // asks for the storage folder, writes the courses that are new and says what was not added.
    // False when nothing was added.
    bool AddCourses(const QString& file);
    // As above with the storage folder already chosen; each course gets its own folder inside it.
    bool AddCourses(const QString& file, const QString& base);
    // Asks for a package file, then adds it.
    void ChooseCourses();
    // The file chooser's filter for course packages, its pattern shown left to right in either language.
    static QString PackageFilter();

    // Where course folders go unless the user picks another place: "Velmora" in the user's videos.
    static QString DefaultStorage();

    SCourses* Courses() const { return courses; }
    SWelcome* Welcome() const { return welcome; }
    SCourse* Contents() const { return contents; }
    SDownloads* Downloads() const { return downloads; }
    SSettings* SettingsPage() const { return settings; }

signals:
    // What the pages ask of the window.
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // Open the course and the lesson it was left at; the second form for the open course.
    void ContinueCourse(const QByteArray& lid, const QByteArray& cid);
    void ContinueLesson();
    void CloseCourse();
    void EntryClicked(const CourseEntry& entry);
    void DeleteFiles(const CourseEntry& entry);
    void AddDownload(const CourseEntry& entry, int variant);
    // A page of the library's own (download list, settings) took the panel: the player area shows its logo.
    void LogoView();

private:
    // The package in the file, or a dialog saying why there is none.
    bool readPackage(const QString& file, CoursePackage& package);
    void message(const QString& text);

    QVBoxLayout* layout;
    bool courseShown = false;
    SCourses* courses;
    SWelcome* welcome;
    SCourse* contents = nullptr;
    SDownloads* downloads = nullptr;
    SSettings* settings = nullptr;

    void showPage(QWidget* page);
};
