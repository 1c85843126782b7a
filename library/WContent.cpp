/*
 * Runs one row of a contents list, from its labels to its search, selection and clicks. The
 * constructor only stores state and search copies; the labels may come later, through BuildRow or
 * the first selection. The setters therefore save their value first and then refresh a label if it
 * exists, and BuildRow applies what was saved before it ran. Clicks and keys both end in Open,
 * which hands the entry to the page.
 */
#include "library/WContent.h"

#include "BuildProfile.h"
#include "app/Shared.h"
#include "exam/ExamRules.h"
#include "library/CourseDocument.h"
#include "library/RowInput.h"
#include "library/SCourse.h"
#include "library/SearchRule.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "store/Settings.h"
#include "text/PublisherHtml.h"
#include "text/TextDirection.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Opacity of a segment's arrow while its selected entry keeps it from closing, and otherwise.
constexpr qreal lockedArrow = 0.3;
constexpr qreal freeArrow = 0.999;
} // namespace

WContent::WContent(const CourseEntry& record, WSegment* owner, SCourse* contents)
    : WSearch(nullptr), entry(record), segment(owner), page(contents)
{
    // An exam counts as passed by its own flag, a media entry by having been finished; for other
    // kinds this stays false, even if finished is set.
    passed =
        entry.kind == CourseEntry::Exam ? entry.passed : entry.kind == CourseEntry::Media && entry.finished;
    // These copies are made here, not in BuildRow, so that Search also works on a row whose labels
    // do not exist yet.
    name = SearchRule::Copy(entry.title);
    description = SearchRule::Copy(entry.desc);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(0);
    RowInput::MakeRow(this);
    setAccessibleName(entry.title);
    if (!segment) BuildRow();
}

void WContent::BuildRow()
{
    // SetSelected calls this on each change, so without the guard a second set of labels would be
    // added.
    if (rowBuilt) return;
    rowBuilt = true;
    using namespace CourseDocument;
    const QString mark = directionMark(Settings::get().ltr);
    auto* row = new QWidget;
    row->setCursor(Qt::PointingHandCursor);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    // Titles are the publisher's text, shown as typed: never markup, never a picture fetched from anywhere.
    // The number and the title read as one unit in the title's own direction, whatever the interface's.
    auto* nameLabel = new QLabel(mark + TextDirection::isolated(Shared::Metrics().elidedText(
                                            entry.NumberedTitle(), Qt::ElideRight, Shared::titleWidth)));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setObjectName(QStringLiteral("name"));
    // The label may be cut to titleWidth, so the tooltip carries the full title.
    nameLabel->setToolTip(Shared::PlainToolTip(TextDirection::isolated(entry.title)));
    rowLayout->addWidget(nameLabel);
    rowLayout->addStretch();
    if (entry.kind == CourseEntry::Exam || entry.kind == CourseEntry::Media) {
        passedLabel = new QLabel(QString(QChar(ExamRules::passedMark)));
        passedLabel->setObjectName(QStringLiteral("passed"));
        passedLabel->setContentsMargins(4, 1, 4, 0);
        rowLayout->addWidget(passedLabel);
        showPassed();
    }
    if (entry.kind == CourseEntry::Media) {
        storedLabel = new QLabel;
        storedLabel->setObjectName(QStringLiteral("stored"));
        storedLabel->setContentsMargins(4, 3, 4, 0);
        rowLayout->addWidget(storedLabel);
        // Until SetStored has been called, this keeps the new label hidden.
        showStored();
    }
    const QString time = durationText(entry.duration);
    if (!time.isEmpty()) {
        auto* timeLabel = new QLabel(time);
        timeLabel->setObjectName(QStringLiteral("time"));
        timeLabel->setContentsMargins(4, 3, 4, 0);
        rowLayout->addWidget(timeLabel);
    }
    auto* icon = new QLabel;
    icon->setPixmap(Shared::Icons().value(entry.type));
    rowLayout->addWidget(icon);
    layout()->addWidget(row);
}

void WContent::makeDescription()
{
    using namespace CourseDocument;
    // The label is made once; an entry without text leaves it null, which SetSelected checks for.
    if (descLabel || !hasText(entry.desc)) return;
    const QString mark = directionMark(Settings::get().ltr);
    descLabel = NewDescription(descriptionHtml(entry.desc, mark), page ? page->PicturesFolder() : QString());
    descLabel->setContentsMargins(0, 5, 0, 0);
    descLabel->setVisible(selected);
    layout()->addWidget(descLabel);
}

// The label has no parent yet: the caller must put it in a layout or otherwise own it.
QLabel* WContent::NewDescription(const QString& html, const QString& picturesFolder)
{
    auto* label = new QLabel(PublisherHtml::Safe(html, picturesFolder));
    label->setObjectName(QStringLiteral("desc"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Shared::ReadingEdge() | Qt::AlignTop);
    // With external link opening left off, a click only emits linkActivated, so the address check
    // below decides what is opened.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(label, &QLabel::linkActivated, label, [](const QString& link) {
        const QUrl url(link);
        if (CourseDocument::openableLink(url)) QDesktopServices::openUrl(url);
    });
    return label;
}

bool WContent::Search(const QString& text)
{
    const bool match = SearchRule::Matches(name, description, text);
    setVisible(match);
    return match;
}

// The flag is set before the helpers run because makeDescription and showPassed read it. BuildRow
// precedes makeDescription so that the description lands below the row in the layout.
void WContent::SetSelected(bool select)
{
    selected = select;
    BuildRow();
    setStyleSheet(selected ? QStringLiteral("WContent {background: %1} #name {font-weight: bold} "
                                            "#desc, #time, #stored, #name {color: %2}")
                                 .arg(QLatin1String(Profile::AccentColor), QLatin1String(Profile::TextColor))
                           : QString());
    // The description's rich text is read when it is first shown: most rows are never selected.
    if (selected) makeDescription();
    if (descLabel) descLabel->setVisible(selected);
    showPassed();
    if (!segment) return;
    // The segment's state is shared by its rows and overwritten by each call. When the selection
    // moves within one segment, the old row must be deselected first, or its call would clear what
    // the new row has just set. Deselecting does not close the segment.
    segment->head->clickable = !selected;
    segment->head->SetArrowOpacity(selected ? lockedArrow : freeArrow);
    segment->holdsSelection = selected;
    if (selected) segment->SetOpen(true);
}

void WContent::SetPassed(bool value)
{
    passed = value;
    showPassed();
}

void WContent::SetStored(const StoredState& state)
{
    stored = state;
    // Tells a state that was read from the default one; nothing here resets it.
    storedKnown = true;
    setAccessibleDescription(StoredText(state));
    showStored();
}

QString WContent::StoredText(const StoredState& state)
{
    switch (state.kind) {
    case StoredState::Whole:
        return tr("Stored Whole");
    case StoredState::Part:
        return tr("Stored Part %1").arg(state.percent);
    case StoredState::None:
        break;
    }
    return tr("Not Stored");
}

void WContent::showStored()
{
    // Null before BuildRow and for entries that are not media; the saved state is then used once
    // the label is made.
    if (!storedLabel) return;
    storedLabel->setVisible(storedKnown && stored.kind != StoredState::None);
    storedLabel->setToolTip(StoredText(stored));
    // A QLabel holds either a pixmap or text, and setting one clears the other, so the same label
    // can go from "40%" to the icon and back.
    if (stored.kind == StoredState::Whole) {
        storedLabel->setPixmap(Shared::Icons().value(QStringLiteral("stored")));
    } else {
        storedLabel->setText(QString::number(stored.percent) + QLatin1Char('%'));
    }
}

void WContent::showPassed()
{
    if (!passedLabel) return;
    passedLabel->setVisible(passed);
    // Dressed only once it shows: a style sheet of its own costs each row a polish of its own, and most
    // rows of an opened segment are not passed.
    if (!passed) return;
    // In the accent colour on the panel, and white like the rest of the row on the accent when selected.
    const QString sheet = QStringLiteral("font-weight: bold; font-size: 13px; color: %1")
                              .arg(QLatin1String(selected ? Profile::TextColor : Profile::AccentColor));
    // Setting a style sheet polishes the label again even if the text is equal, so repeated calls
    // with the same selection skip it.
    if (passedLabel->styleSheet() != sheet) passedLabel->setStyleSheet(sheet);
}

void WContent::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Open();
}

void WContent::keyPressEvent(QKeyEvent* event)
{
    // Keys that RowInput does not handle go on to the base class.
    if (!RowInput::Key(this, event, [this] { Open(); })) WSearch::keyPressEvent(event);
}

void WContent::Open()
{
    // A row made without a page ignores the request.
    if (page) emit page->EntryClicked(entry);
}
