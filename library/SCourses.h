#pragma once

#include "library/WSPane.h"
#include "store/CourseStore.h"
#include "store/MetaStore.h"

#include <QByteArray>
#include <QList>
#include <QVector>

class DownloadQueue;
class LazyRows;
class WCourse;

// The library: one entry per stored course, the most recently opened first.
class SCourses : public WSPane
{
    Q_OBJECT
public:
    explicit SCourses(QWidget* parent = nullptr);

    // Rebuilds the list from the database; true (and the page shown) when it lists a course.
    bool Load();
    void Search(const QString& text) override;

    // The entries built so far, in list order: those near the visible part of the list and above it.
    QList<WCourse*> Courses() const;
    // Every course listed, built or not.
    int Count() const { return stored.size(); }
    // The entry of the course at this place in the list, built now if need be.
    WCourse* Course(int index);
    // The download list, kept off a course's files while they are deleted.
    void SetDownloads(DownloadQueue* queue);
    BButton* AddButton() const { return addButton; }
    BButton* DownloadsButton() const { return downloadsButton; }
    BButton* SettingsButton() const { return settingsButton; }

signals:
    // An entry was clicked.
    void Open(const QByteArray& lid, const QByteArray& cid);
    // A course was removed; the list wants rebuilding once the removing entry's handler has returned.
    void Changed();
    // Lessons of a course were added to the download list.
    void ShowDownloads();
    // Open the course at the lesson it was left at.
    void Continue(const QByteArray& lid, const QByteArray& cid);

private:
    WCourse* newCourse(int index);
    // One slice of the search copies; false once every course has its copy (or the store failed).
    bool copyMore();
    void copyLater(int load);

    BButton* addButton;
    BButton* downloadsButton;
    BButton* settingsButton;
    QVector<CourseStore::Row> stored;
    QHash<QByteArray, MetaStore::LeftOff> leftOff;
    // Lower-cased copies of every course's name and description, in list order, made a slice at a time
    // after the list is shown (at once when a search comes first).
    QVector<QPair<QString, QString>> searchCopies;
    QHash<QByteArray, int> placeOf;
    qint64 copiedAfter = 0;
    bool copied = false;
    int loads = 0;
    QString query;
    LazyRows* rows = nullptr;
    DownloadQueue* downloads = nullptr;
};
