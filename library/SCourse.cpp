#include "library/SCourse.h"

#include "app/Shared.h"
#include "library/CourseDocument.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"

#include <QLabel>
#include <QVBoxLayout>

SCourse::SCourse(SDownloads* downloadList, QWidget* parent) : WSPane(parent), downloads(downloadList) {}

void SCourse::Show(const QDir& folder, const QJsonObject& info, const QJsonArray& document,
                   const QJsonObject& record)
{
    // The course's name is the publisher's text, shown as typed.
    Title()->setTextFormat(Qt::PlainText);
    Title()->setText(Shared::Metrics().elidedText(
        CourseDocument::readString(info.value(QLatin1String("name"))), Qt::ElideRight, Shared::titleWidth));
    // A query typed for the previous course would not describe the fresh, unfiltered list.
    ClearSearch();
    rows = NewContent();
    layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);

    const QString path = folder.absolutePath();
    contents = CourseContents::Read(document, record, path);
    QVector<WSegment*> segments(contents.segments.size(), nullptr);
    for (const CourseContents::Row& row : contents.rows) {
        if (row.segment) {
            auto* segment = new WSegment(contents.segments.at(row.index));
            layout->addWidget(segment);
            segments[row.index] = segment;
            continue;
        }
        const CourseEntry& entry = contents.entries.at(row.index);
        WSegment* segment = entry.segment >= 0 ? segments.at(entry.segment) : nullptr;
        WContent* item = nullptr;
        switch (entry.kind) {
        case CourseEntry::Media:
            item = new WMedia(entry, segment, path, this);
            break;
        case CourseEntry::Text:
            item = new WText(entry, segment, this);
            break;
        default:
            item = new WExam(entry, segment, this);
            break;
        }
        if (segment)
            segment->Add(item);
        else
            layout->addWidget(item);
    }
    layout->addStretch(1);
    show();
}

void SCourse::Select(const QByteArray& id)
{
    if (!rows) return;
    for (WContent* item : rows->findChildren<WContent*>()) {
        const bool chosen = !id.isEmpty() && item->entry.id == id;
        if (chosen != item->selected) item->SetSelected(chosen);
    }
}

void SCourse::Search(const QString& text)
{
    if (!rows) return;
    for (WSearch* item : rows->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly))
        item->Search(text);
}
