#include "library/SCourses.h"

#include "library/SearchRule.h"
#include "library/WCourse.h"
#include "store/CourseStore.h"
#include "widgets/BButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The removal runs inside the entry's own dialog; the rebuild that deletes the entry comes after it.
constexpr int reloadDelayMs = 1;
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
    auto* layout = new QVBoxLayout(NewContent());
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    QVector<CourseStore::Row> stored;
    if (!CourseStore::List(stored)) return false;
    for (const CourseStore::Row& row : stored) {
        auto* course = new WCourse(row);
        connect(course, &WCourse::Open, this, &SCourses::Open);
        connect(course, &WCourse::FilesBusy, this, &SCourses::FilesBusy);
        connect(course, &WCourse::Removed, this,
                [this] { QTimer::singleShot(reloadDelayMs, this, &SCourses::Changed); });
        layout->addWidget(course);
    }
    if (layout->isEmpty()) return false;
    layout->addStretch(1);
    show();
    setEnabled(true);
    return true;
}

void SCourses::Search(const QString& text)
{
    for (WCourse* course : Courses())
        course->setVisible(SearchRule::Matches(course->name, course->description, text));
}

QList<WCourse*> SCourses::Courses() const
{
    return Content()->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
}
