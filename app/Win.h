#pragma once

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPoint>
#include <QPointer>

#include <functional>

class Decoder;
class QGridLayout;
class QSizeGrip;
class QSqlError;
class QNetworkReply;
class WContent;
class WMain;
class WMedia;
class WSide;

// The one frameless main window: player area and side panel, window-level input and states,
// the one-second tick, closing and the version check; opening a course and refreshing its documents.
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
    // The side panel's click on an entry. For now it selects the entry; the pages that show each kind
    // come with the player.
    void OpenEntry(WContent* entry);
    // Deletes both variants' media files of an entry in the course folder; a failure is said in a dialog.
    // False when a file stays.
    bool DeleteMediaFiles(WMedia* entry);
    // Replaces the open course's user record and keeps it for the package (an exam was passed).
    void SetUserRecord(const QJsonObject& record);

    WMain* Main() const { return main; }
    WSide* Side() const { return side; }
    Decoder* Engine() const { return engine; }
    QNetworkAccessManager* Network() { return &network; }
    bool Narrow() const { return narrow; }
    bool OnTop() const { return onTop; }
    bool Playing() const { return playing; }
    int Position() const { return position; }
    bool CourseOpen() const { return courseOpen; }
    QByteArray PackageId() const { return packageId; }
    QByteArray CourseId() const { return courseId; }
    QDir CourseFolder() const { return courseFolder; }
    const QJsonObject& UserRecord() const { return userRecord; }
    WContent* CurrentEntry() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void applyLayout();
    void keyPress(QKeyEvent* event);
    void closeWindow();
    void checkVersion();
    void reportState();
    void connectErrorActions();

    // What the window keeps of a course row while its refresh request is out.
    struct CourseRow
    {
        QByteArray info;
        QByteArray data;
        QString path;
        qint64 sync = 0;
    };
    void courseReply(QNetworkReply* reply, const CourseRow& row);
    void finishOpening(int code);
    void returnToIdle();
    // Fetches one picture into the pictures folder unless it is there, then runs done (if any).
    void fetchPicture(const QString& name, const std::function<void()>& done);

    WMain* main = nullptr;
    WSide* side = nullptr;
    Decoder* engine = nullptr;
    QNetworkAccessManager network;
    QGridLayout* grid = nullptr;
    QSizeGrip* grip = nullptr;
    bool narrow = false;
    bool layoutApplied = false;
    bool onTop = false;
    bool dragging = false;
    QPoint dragPoint;
    bool playing = false;
    int position = 0;
    // Entry widgets belong to the contents page, which rebuilds them when a course opens.
    QPointer<WMedia> mediaEntry;
    bool mediaIsAudio = false;
    QPointer<WContent> currentEntry;

    bool courseOpen = false;
    // Counts openings and closings, so that the answer to a request the course was closed after is
    // dropped instead of opening the course behind the user's back.
    int courseSerial = 0;
    QByteArray packageId;
    QByteArray courseId;
    QDir courseFolder;
    QJsonObject userRecord;
};
