#pragma once

#include "app/CourseOpening.h"
#include "library/CourseContents.h"
#include "library/CoursePlace.h"
#include "player/SubtitleRules.h"

#include <QByteArray>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPoint>
#include <QTimer>
#include <QVector>

#include <functional>
#include <optional>

class Decoder;
class FileDeletions;
class FocusRing;
class PlaybackControl;
class UploadQueue;
class VersionCheck;
class QGridLayout;
class QSizeGrip;
class QSqlError;
class WMain;
class WSide;

// The one frameless main window: player area and side panel, window-level input and states, the one-second
// tick, closing and the version check. It composes the engine and the course opening through their signals.
class Win : public QFrame
{
    Q_OBJECT
public:
    Win();
    ~Win() override;

    // The window of this process, or null before it exists.
    static Win* Instance();

    // Shows the database-error dialog for a failed query; false when the error is "no error".
    static bool DbError(const QSqlError& error);

    // Play (1), pause (0) or toggle (-1); returns whether playback runs afterwards.
    bool PlayPause(int mode);
    void Rate(int step);
    void VolumeChanged(int percent);
    void ToggleSide();
    void StopEntry(bool keepView, bool closing);
    // True (after saying so) when an exam attempt runs and must not be left.
    bool ExamActive();
    void SetOnTop(bool on);

    // Opens a course: asks the content service for newer documents, then shows the course from what is
    // stored and fetches its pictures. Ignored while a course is open or being opened.
    void Course(const QByteArray& lid, const QByteArray& cid);
    // Fetches every picture a part of the open course's contents document names, recursively.
    void Images(const QJsonArray& array);
    // Back to the course list; nothing while an exam attempt runs.
    void CloseCourse();
    // The side panel's click on an entry: a lesson plays, a text page or an exam shows in the player area.
    void OpenEntry(const CourseEntry& entry, bool resume = false);
    // Opens the lesson the open course was left at, at its stored position.
    void ContinueLesson();
    // Deletes both variants' media files of an entry in the course folder, then runs then (if any); a
    // failure is said in a dialog, and returns false when it is known at once. The playing entry is stopped;
    // its files go once the engine and the download list have let go of them.
    bool DeleteMediaFiles(const CourseEntry& entry, const std::function<void()>& then = {});
    // Course package files from outside (dropped, or given to another start of the program): the window
    // comes forward and adds them one after another as "Add Course" does.
    void AddFiles(const QStringList& files);
    // Queues a record for the content service (k = -1 a viewing report, -2 an exam result) and sends it
    // unless queueOnly; k >= 0 sends the stored row k.
    void Upload(int k, const QByteArray& body, bool queueOnly);
    // Sends every record a previous run left unsent.
    void Resend();
    // Asks the content service whether the exam may start: callback(network error, "x-wait" seconds). Nothing
    // is stored; the answer is dropped once context is gone.
    void Request(const QByteArray& examId, const std::function<void(int, int)>& callback,
                 const QObject* context = nullptr);
    UploadQueue* Uploads() const { return uploads; }
    // Whether the user has passed this exam, as the course showed it or the user record says since.
    bool ExamPassed(const CourseEntry& exam) const;
    // An exam attempt's result record goes to the upload queue; a passed exam joins the user record's
    // "exams", which opens the entries it gates at once and after a restart.
    void ExamResult(const CourseEntry& exam, const QByteArray& record, bool passed);
    // Replaces the open course's user record and keeps it for the package (an exam was passed).
    void SetUserRecord(const QJsonObject& record);

    WMain* Main() const { return main; }
    WSide* Side() const { return side; }
    Decoder* Engine() const { return engine; }
    QNetworkAccessManager* Network() { return &network; }
    bool Narrow() const { return narrow; }
    bool OnTop() const { return onTop; }
    bool Playing() const { return playing; }
    int Position() const;
    bool CourseOpen() const { return courseOpen; }
    const CoursePlace& Place() const { return place; }
    const QJsonObject& UserRecord() const { return userRecord; }
    // The entry the window has open; null when none.
    const CourseEntry* CurrentEntry() const { return hasCurrent ? &current : nullptr; }
    // The number of the engine run the window listens to; 0 while no media entry is open.
    int Run() const;
    PlaybackControl* Playback() const { return playback; }
    FocusRing* Ring() const { return focusRing; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    // The course's last lesson and how much of it was watched, for the course list.
    void recordLeftOff(const CourseEntry& lesson);
    void applyLayout();
    void keyPress(QKeyEvent* event);
    void closeWindow();
    void reportState();
    void connectErrorActions();
    void connectExam();
    // The open lesson played to its end: marked, and the choice of what comes next.
    void lessonEnded();
    // The open lesson's subtitles (language, file in the pictures folder): its document's and those dropped
    // on it.
    QVector<QPair<QString, QString>> lessonSubtitles() const;
    // The open lesson's subtitles as the course's choice has them: the button's menu and the cues shown.
    void showSubtitles();
    // A subtitle file dropped on the open lesson: kept in the course's folder and shown.
    void attachSubtitles(const QString& file);
    // The course's subtitle choice changed: kept for the course, and shown.
    void chooseSubtitles(const SubtitleRules::Choice& choice);

    void connectEngine();
    void connectOpening();
    void courseOpened(const CourseOpening::Course& course);
    void returnToIdle();

    WMain* main = nullptr;
    WSide* side = nullptr;
    Decoder* engine = nullptr;
    QNetworkAccessManager network;
    CourseOpening* opening = nullptr;
    PlaybackControl* playback = nullptr;
    FileDeletions* deletions = nullptr;
    VersionCheck* version = nullptr;
    UploadQueue* uploads = nullptr;
    QGridLayout* grid = nullptr;
    QSizeGrip* grip = nullptr;
    FocusRing* focusRing = nullptr;
    bool narrow = false;
    bool layoutApplied = false;
    bool onTop = false;
    bool dragging = false;
    QPoint dragPoint;
    bool playing = false;
    // The open entry as a value: the contents page rebuilds its rows whenever a course opens.
    CourseEntry current;
    bool hasCurrent = false;
    // The course being opened continues with the lesson it was left at.
    bool continuing = false;
    // Looks at the playing lesson's file while it streams.
    QTimer storedLook;
    // What "Next lesson" opens after the lesson that ended.
    std::optional<CourseEntry> nextLesson;
    // The exam that gates the entry asked for last; "Go to Exam" opens it.
    CourseEntry gateExam;
    bool hasGateExam = false;

    bool courseOpen = false;
    // Files waiting for the folder chooser of the one before them.
    QStringList pendingFiles;
    bool addingFiles = false;
    CoursePlace place;
    QJsonObject userRecord;
};
