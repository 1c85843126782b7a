#include "library/SCourse.h"

#include "app/Shared.h"
#include "library/CourseDocument.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// Titles are cut to this width of the shared metrics, which are scaled to hold about 29 characters.
constexpr int titleWidth = 2300;
} // namespace

SCourse::SCourse(SDownloads* downloadList, QWidget* parent) : WSPane(parent), downloads(downloadList) {}

void SCourse::Show(const QDir& folder, const QJsonObject& info, const QJsonArray& contents,
                   const QJsonObject& record)
{
    using CourseDocument::Role;
    Title()->setText(Shared::Metrics().elidedText(
        CourseDocument::readString(info.value(QLatin1String("name"))), Qt::ElideRight, titleWidth));
    // A query typed for the previous course would not describe the fresh, unfiltered list.
    ClearSearch();
    rows = NewContent();
    layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);

    const QJsonArray passed = record.value(QLatin1String("exams")).toArray();
    const QVector<CourseDocument::Listing> listing = CourseDocument::listing(contents);
    // Widgets by listing index, so rows can find their segment and gating exam.
    QVector<QWidget*> built(listing.size(), nullptr);
    for (int i = 0; i < listing.size(); ++i) {
        const CourseDocument::Listing& row = listing.at(i);
        const QJsonObject entry = contents.at(row.source).toObject();
        if (row.role == Role::Segment) {
            auto* segment = new WSegment(entry);
            layout->addWidget(segment);
            built[i] = segment;
            continue;
        }
        auto* segment = row.segment >= 0 ? static_cast<WSegment*>(built.at(row.segment)) : nullptr;
        auto* gate = row.gate >= 0 ? static_cast<WExam*>(built.at(row.gate)) : nullptr;
        WContent* item = nullptr;
        switch (row.role) {
        case Role::Media:
            item = new WMedia(row.number, entry, segment, gate, folder, this);
            break;
        case Role::Text:
            item = new WText(row.number, entry, segment, gate, folder, this);
            break;
        case Role::Exam:
            item = new WExam(row.number, entry, segment, gate,
                             CourseDocument::examPassed(passed, entry.value(QLatin1String("_id"))), this);
            break;
        default:
            continue;
        }
        built[i] = item;
        if (segment)
            segment->Add(item);
        else
            layout->addWidget(item);
    }
    layout->addStretch(1);
    show();
}

void SCourse::Search(const QString& text)
{
    if (!rows) return;
    for (WSearch* item : rows->findChildren<WSearch*>(QString(), Qt::FindDirectChildrenOnly))
        item->Search(text);
}
