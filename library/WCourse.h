#pragma once

#include "store/MetaStore.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class DownloadQueue;
class QLabel;
class QMenu;
namespace CourseStore {
struct Row;
}

// One course of the course list: its title and description. A click opens it, a right click or a long
// press shows what can be done with its pages, storage folder and row.
class WCourse : public QWidget
{
    Q_OBJECT
public:
    // row holds the course's "lid", "cid", "path" and "info".
    explicit WCourse(const CourseStore::Row& row);

    // Shows the context menu at a global position and waits for the choice.
    void Menu(const QPoint& position);
    // The context menu's entries, in order; the caller owns the menu.
    QMenu* NewMenu();

    // The download list, kept off the course's files while they are deleted; none when null.
    void SetDownloads(DownloadQueue* queue) { downloads = queue; }

    // What the menu's entries do once confirmed or chosen.
    void ShowLocation();
    void ChangeLocation(const QString& folder);
    void DeleteFiles();
    void DeleteCourse();
    // Adds every lesson not yet whole on disk to the download list, once the files have been looked at.
    void DownloadCourse();
    // Where the learner left the course: a line under its description and "Continue" in the menu.
    void SetLeftOff(const MetaStore::LeftOff& leftOff);
    QLabel* LeftOffLabel() const { return leftLabel; }

    QLabel* NameLabel() const { return nameLabel; }
    QLabel* DescriptionLabel() const { return descLabel; }
    const QString& Path() const { return path; }

    QString title;       // "name" as the publisher wrote it
    QString name;        // lower-cased search copy of "name"
    QString description; // lower-cased search copy of "desc", markup included
    QByteArray lid;
    QByteArray cid;

signals:
    void Open(const QByteArray& lid, const QByteArray& cid);
    // The row is gone; the list is out of date.
    void Removed();
    // Lessons of the course were added to the download list: it is shown.
    void DownloadsAdded();
    // Open the course and the lesson it was left at, where it was left.
    void Continue(const QByteArray& lid, const QByteArray& cid);

protected:
    bool event(QEvent* event) override;

private:
    void confirm(const QString& button, const QString& message, void (WCourse::*action)());
    // A message about the course, its name in place of %1.
    void say(const QString& message);

    QLabel* nameLabel;
    QLabel* descLabel;
    QLabel* leftLabel = nullptr;
    MetaStore::LeftOff leftOff;
    QString path;
    DownloadQueue* downloads = nullptr;
};
