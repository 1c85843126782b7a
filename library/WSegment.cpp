#include "library/WSegment.h"

#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "library/SearchRule.h"
#include "library/WContent.h"
#include "library/WSegHead.h"

#include <QLabel>
#include <QVBoxLayout>

WSegment::WSegment(const CourseSegment& segment, QVector<CourseEntry> entryRecords, EntryMaker entryMaker,
                   const QString& picturesFolder, QWidget* parent)
    : WSearch(parent), pictures(picturesFolder), records(std::move(entryRecords)),
      maker(std::move(entryMaker))
{
    const QString& title = segment.title;
    desc = segment.desc;
    name = SearchRule::Copy(title);
    description = SearchRule::Copy(desc);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new WSegHead(this, title);
    layout->addWidget(head);
}

bool WSegment::Search(const QString& text)
{
    query = text;
    bool any = false;
    // Each row shown inside a visible body lays the body out again at once: the rows change with the body
    // hidden, and it is laid out once as it shows again. Not while it holds the focus, which hiding moves.
    const QWidget* focus = window()->focusWidget(); // the window's, also while it is inactive
    int shown = 0;
    for (const WContent* entry : entries)
        shown += entry->isHidden() && SearchRule::Matches(entry->name, entry->description, text);
    const bool batch = shown > 1 && body && body->isVisible() && !(focus && body->isAncestorOf(focus));
    if (batch) body->hide();
    for (WContent* entry : entries)
        any = entry->Search(text) || any;
    if (batch) body->show();
    // Entries without a row yet are searched in their records; an empty search matches them all unread.
    for (int i = 0; i < records.size() && !any && !text.isEmpty(); ++i)
        any = SearchRule::Matches(SearchRule::Copy(records.at(i).title), SearchRule::Copy(records.at(i).desc),
                                  text);
    setVisible(text.isEmpty() || any || SearchRule::Matches(name, description, text));
    return false;
}

void WSegment::Add(WContent* entry)
{
    bodyLayout->addWidget(entry);
    entries.append(entry);
}

void WSegment::makeBody()
{
    if (body) return;
    body = new QWidget;
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 7, 0, 7);
    bodyLayout->setSpacing(0);
    body->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(body);
    // The description shows only in the open body: its rich text is laid out when it is first needed.
    if (CourseDocument::hasText(desc)) {
        QLabel* label = WContent::NewDescription(CourseDocument::descriptionHtml(desc, QString()), pictures);
        label->setContentsMargins(15, 0, 15, 7);
        bodyLayout->addWidget(label);
    }
    if (!maker) return;
    const QVector<CourseEntry> made = std::move(records);
    records.clear();
    QWidget* before = head;
    for (const CourseEntry& record : made) {
        WContent* entry = maker(record, this);
        // In its place first: a row shown while it has no parent would become a window of its own.
        Add(entry);
        if (!query.isEmpty()) entry->Search(query);
        // Rows are made after every segment's head: Tab and the arrows must still go down the list as it
        // reads.
        QWidget::setTabOrder(before, entry);
        before = entry;
    }
}

const QVector<WContent*>& WSegment::Entries()
{
    makeBody();
    return entries;
}

void WSegment::SetOpen(bool opened)
{
    open = opened;
    if (open) {
        makeBody();
        for (WContent* entry : entries)
            entry->BuildRow();
    }
    if (body) body->setVisible(open);
    head->SetOpen(open);
}
