#pragma once

#include "library/WSPane.h"

#include <QByteArray>
#include <QList>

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

    QList<WCourse*> Courses() const;
    BButton* AddButton() const { return addButton; }
    BButton* DownloadsButton() const { return downloadsButton; }
    BButton* SettingsButton() const { return settingsButton; }

signals:
    // An entry was clicked.
    void Open(const QByteArray& lid, const QByteArray& cid);
    // A course was removed; the list wants rebuilding once the removing entry's handler has returned.
    void Changed();
    // A course's files are being deleted (busy) or are gone.
    void FilesBusy(const QByteArray& lid, const QByteArray& cid, bool busy);

private:
    BButton* addButton;
    BButton* downloadsButton;
    BButton* settingsButton;
};
