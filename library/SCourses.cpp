#include "library/SCourses.h"

#include "library/CourseDocument.h"
#include "library/LazyRows.h"
#include "library/SearchRule.h"
#include "library/WCourse.h"
#include "widgets/AccessibleRole.h"
#include "widgets/BButton.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The removal runs inside the entry's own dialog; the rebuild that deletes the entry comes after it.
constexpr int reloadDelayMs = 1;
// Search copies are made after the list has been painted, a few milliseconds' worth at a time.
constexpr int copyStartMs = 200;
constexpr int copySlice = 200;
} // namespace

SCourses::SCourses(QWidget* parent) : WSPane(parent)
{
    Title()->setText(tr("Courses List"));
    Back()->hide();
    addButton = new BButton(QStringLiteral("add"), tr("Add Course"), 18, 30);
    downloadsButton = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30);
    settingsButton = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    // Adding sits before searching, so the page's own buttons keep their places.
    rowLayout->insertWidget(rowLayout->indexOf(SearchButton()), addButton);
    rowLayout->addWidget(downloadsButton);
    rowLayout->addWidget(settingsButton);
}

bool SCourses::Load()
{
    ClearSearch();
    query.clear();
    searchCopies.clear();
    placeOf.clear();
    copiedAfter = 0;
    copied = false;
    const int load = ++loads;
    delete rows;
    rows = nullptr;
    QWidget* content = NewContent();
    AccessibleRole::Set(content, QAccessible::List);
    content->setAccessibleName(Title()->text());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    stored.clear();
    // Only the order at once: a course's documents are read when its entry is built.
    if (!CourseStore::Order(stored) || stored.isEmpty()) return false;
    // One read for the whole list, however long.
    leftOff = MetaStore::AllLeftOff();
    // Only the entries near the visible part of the list are built; the rest wait to be scrolled to.
    rows = new LazyRows(Scroll(), layout, QVector<int>(stored.size(), 0),
                        [this](int index) { return newCourse(index); });
    layout->addStretch(1);
    show();
    setEnabled(true);
    QTimer::singleShot(copyStartMs, this, [this, load] { copyLater(load); });
    return true;
}

void SCourses::copyLater(int load)
{
    // A list built again since has its own slices.
    if (load == loads && copyMore()) QTimer::singleShot(0, this, [this, load] { copyLater(load); });
}

bool SCourses::copyMore()
{
    if (copied) return false;
    // Made with the first slice, so that the list's first paint waits for none of it.
    if (searchCopies.isEmpty()) {
        searchCopies.resize(stored.size());
        placeOf.reserve(stored.size());
        for (int i = 0; i < stored.size(); ++i)
            placeOf.insert(stored.at(i).lid + stored.at(i).cid, i);
    }
    QVector<CourseStore::Row> slice;
    if (!CourseStore::Infos(copiedAfter, copySlice, slice) || slice.size() < copySlice) copied = true;
    for (const CourseStore::Row& row : qAsConst(slice)) {
        const int place = placeOf.value(row.lid + row.cid, -1);
        if (place < 0) continue;
        const QJsonObject info = CourseDocument::parseObject(row.info);
        searchCopies[place] = {
            SearchRule::Copy(CourseDocument::courseName(info)),
            SearchRule::Copy(CourseDocument::readString(info.value(QLatin1String("desc"))))};
    }
    return !copied;
}

void SCourses::SetDownloads(DownloadQueue* queue)
{
    downloads = queue;
    for (WCourse* course : Courses())
        course->SetDownloads(queue);
}

WCourse* SCourses::newCourse(int index)
{
    CourseStore::Row& row = stored[index];
    // A course removed meanwhile is listed empty until the list is built again.
    if (row.info.isEmpty()) CourseStore::Listed(row);
    auto* course = new WCourse(row);
    connect(course, &WCourse::Open, this, &SCourses::Open);
    course->SetDownloads(downloads);
    connect(course, &WCourse::DownloadsAdded, this, &SCourses::ShowDownloads);
    connect(course, &WCourse::Continue, this, &SCourses::Continue);
    course->SetLeftOff(leftOff.value(course->cid));
    connect(course, &WCourse::Removed, this,
            [this] { QTimer::singleShot(reloadDelayMs, this, &SCourses::Changed); });
    // In the list before it is shown or hidden: shown without a parent it would become a window of its own.
    course->setParent(Content());
    course->setVisible(SearchRule::Matches(course->name, course->description, query));
    return course;
}

WCourse* SCourses::Course(int index)
{
    return rows ? qobject_cast<WCourse*>(rows->Row(index)) : nullptr;
}

void SCourses::Search(const QString& text)
{
    query = text;
    if (!rows) return;
    // A search before the copies are all made finishes them now.
    while (!text.isEmpty() && copyMore()) {
    }
    for (int i = 0; i < stored.size(); ++i) {
        const bool match =
            text.isEmpty() || SearchRule::Matches(searchCopies.at(i).first, searchCopies.at(i).second, text);
        rows->SetShown(i, match);
        if (QWidget* course = rows->Built(i)) course->setVisible(match);
    }
    rows->Fill();
}

QList<WCourse*> SCourses::Courses() const
{
    QList<WCourse*> courses;
    for (int i = 0; rows && i < rows->Count(); ++i)
        if (auto* course = qobject_cast<WCourse*>(rows->Built(i))) courses << course;
    return courses;
}
