#include "library/WSegment.h"

#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "library/SearchRule.h"
#include "library/WContent.h"
#include "library/WSegHead.h"

#include <QLabel>
#include <QVBoxLayout>

WSegment::WSegment(const CourseSegment& segment, QWidget* parent) : WSearch(parent)
{
    const QString& title = segment.title;
    const QString& desc = segment.desc;
    name = SearchRule::Copy(title);
    description = SearchRule::Copy(desc);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new WSegHead(this, title);
    layout->addWidget(head);
    body = new QWidget;
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 7, 0, 7);
    bodyLayout->setSpacing(0);
    layout->addWidget(body);
    body->hide();

    if (CourseDocument::hasText(desc)) {
        QLabel* label = WContent::NewDescription(CourseDocument::descriptionHtml(desc, QString()));
        label->setContentsMargins(15, 0, 15, 7);
        bodyLayout->addWidget(label);
    }
}

bool WSegment::Search(const QString& text)
{
    bool any = false;
    for (WContent* entry : entries)
        any = entry->Search(text) || any;
    setVisible(text.isEmpty() || any || SearchRule::Matches(name, description, text));
    return false;
}

void WSegment::Add(WContent* entry)
{
    bodyLayout->addWidget(entry);
    entries.append(entry);
}

void WSegment::SetOpen(bool opened)
{
    open = opened;
    if (open) {
        for (WContent* entry : entries)
            entry->BuildRow();
    }
    body->setVisible(open);
    head->SetOpen(open);
}
