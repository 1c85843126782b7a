#include "library/SCourses.h"

#include "app/Win.h"
#include "library/SearchRule.h"
#include "library/WCourse.h"
#include "widgets/BButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The removal runs inside the entry's own dialog; the rebuild that deletes the entry comes after it.
constexpr int reloadDelayMs = 1;
} // namespace

SCourses::SCourses(Win* owner, QWidget* parent) : WSPane(parent), window(owner)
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

    QSqlQuery query;
    // A statement that fails to prepare keeps the database's own reason; exec would only say "No query".
    if (!query.prepare(QStringLiteral("SELECT lid, cid, path, info FROM courses ORDER BY last DESC")) ||
        !query.exec()) {
        Win::DbError(query.lastError());
        return false;
    }
    while (query.next()) {
        auto* course = new WCourse(window, query);
        connect(course, &WCourse::Open, this, &SCourses::Open);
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
