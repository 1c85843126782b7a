#include "library/SCourse.h"

#include "app/Shared.h"
#include "library/CourseDocument.h"
#include "library/LazyRows.h"
#include "library/SearchRule.h"
#include "library/StoredReader.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "text/TextDirection.h"
#include "widgets/AccessibleRole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

SCourse::SCourse(SDownloads* downloadList, QWidget* parent)
    : WSPane(parent), downloads(downloadList), reader(new StoredReader(this))
{
    connect(reader, &StoredReader::Done, this, &SCourse::storedRead);
    // Under the title, where the back button's width leaves it aligned with the title in either direction.
    auto* bytesRow = new QWidget;
    auto* bytesLayout = new QHBoxLayout(bytesRow);
    bytesLayout->setContentsMargins(0, 0, 0, 0);
    bytesLayout->setSpacing(0);
    bytesLayout->addSpacing(33);
    bytesLabel = new QLabel;
    bytesLabel->setObjectName(QStringLiteral("bytes"));
    bytesLabel->setFixedHeight(17);
    bytesLayout->addWidget(bytesLabel);
    bytesLayout->addStretch(1);
    continueButton = new QPushButton(tr("Continue"));
    continueButton->setObjectName(QStringLiteral("continue"));
    continueButton->setCursor(Qt::PointingHandCursor);
    continueButton->setFixedHeight(17);
    continueButton->hide();
    connect(continueButton, &QPushButton::clicked, this, &SCourse::ContinueClicked);
    bytesLayout->addWidget(continueButton);
    headerLayout->insertWidget(1, bytesRow);
    // The head keeps the height of the other pages' heads, so the rows stand where they do there.
    headerLayout->setContentsMargins(10, 4, 10, 0);
}

void SCourse::Show(const QDir& folder, const QJsonObject& info, const QJsonArray& document,
                   const QJsonObject& record)
{
    Show(folder, info, PreparedContents::Read(document, record, folder.absolutePath()));
}

void SCourse::Show(const QDir& folder, const QJsonObject& info, PreparedContents read)
{
    // The course's name is the publisher's text, shown as typed.
    Title()->setTextFormat(Qt::PlainText);
    Title()->setText(TextDirection::isolated(
        Shared::Metrics().elidedText(CourseDocument::courseName(info), Qt::ElideRight, Shared::titleWidth)));
    // A query typed for the previous course would not describe the fresh, unfiltered list.
    ClearSearch();
    query.clear();
    delete lazy;
    lazy = nullptr;
    // A course opens at its beginning, wherever the previous one was scrolled to.
    Scroll()->verticalScrollBar()->setValue(0);
    rows = NewContent();
    AccessibleRole::Set(rows, QAccessible::List);
    rows->setAccessibleName(CourseDocument::courseName(info));
    layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);

    folderPath = folder.absolutePath();
    prepared = std::move(read);
    const QSet<QByteArray> finished = MetaStore::Finished();
    for (CourseEntry& entry : prepared.contents.entries)
        entry.finished = entry.kind == CourseEntry::Media && finished.contains(entry.id);
    stored.clear();
    courseBytes = -1;
    showBytes();
    // Closed segments share one height, unselected entries another: only the rows in view are built.
    lazy = new LazyRows(
        Scroll(), layout, prepared.kinds, [this](int index) { return newRow(index); }, true);
    // An open segment and the selected entry are the only rows with state of their own: the rest are made
    // again from the records when they come back into view.
    lazy->ReleaseFarRows([](QWidget* row) {
        if (auto* segment = qobject_cast<WSegment*>(row)) return segment->open || segment->holdsSelection;
        auto* entry = qobject_cast<WContent*>(row);
        return entry && entry->selected;
    });
    layout->addStretch(1);
    Reread();
    show();
}

QWidget* SCourse::newRow(int index)
{
    const CourseContents::Row& row = prepared.pageRows.at(index);
    WSearch* item = nullptr;
    if (row.segment) {
        QVector<CourseEntry> records;
        for (int entry : prepared.segmentEntries.at(row.index))
            records.append(prepared.contents.entries.at(entry));
        item = new WSegment(
            prepared.contents.segments.at(row.index), records,
            [this](const CourseEntry& entry, WSegment* segment) { return newEntry(entry, segment); },
            PicturesFolder());
    } else {
        item = newEntry(prepared.contents.entries.at(row.index), nullptr);
    }
    // In the page before it is shown or hidden: shown without a parent it would become a window of its own.
    item->setParent(rows);
    item->Search(query);
    return item;
}

QString SCourse::PicturesFolder() const
{
    return folderPath.isEmpty() ? QString() : CourseDocument::picturesFolder(folderPath);
}

WContent* SCourse::newEntry(const CourseEntry& entry, WSegment* segment)
{
    switch (entry.kind) {
    case CourseEntry::Media: {
        auto* row = new WMedia(entry, segment, folderPath, this);
        const int index = indexOf(entry.id);
        if (index >= 0 && index < stored.size()) row->SetStored(stored.at(index));
        return row;
    }
    case CourseEntry::Text:
        return new WText(entry, segment, this);
    default:
        return new WExam(entry, segment, this);
    }
}

WContent* SCourse::Entry(const QByteArray& id)
{
    const int index = indexOf(id);
    if (!lazy || index < 0) return nullptr;
    QWidget* row = lazy->Row(prepared.entryRow.at(index));
    if (auto* segment = qobject_cast<WSegment*>(row)) {
        for (WContent* entry : segment->Entries())
            if (entry->entry.id == id) return entry;
        return nullptr;
    }
    return qobject_cast<WContent*>(row);
}

void SCourse::Select(const QByteArray& id)
{
    if (!rows) return;
    // Only rows that were made can be selected; the one to select is made now.
    for (WContent* item : rows->findChildren<WContent*>())
        if (item->selected && item->entry.id != id) item->SetSelected(false);
    WContent* chosen = id.isEmpty() ? nullptr : Entry(id);
    if (!chosen) return;
    if (!chosen->selected) chosen->SetSelected(true);
    lazy->Reveal(chosen);
}

bool SCourse::matches(const CourseContents::Row& row, const QString& text) const
{
    const auto matchesEntry = [&text](const CourseEntry& entry) {
        return SearchRule::Matches(SearchRule::Copy(entry.title), SearchRule::Copy(entry.desc), text);
    };
    if (!row.segment) return matchesEntry(prepared.contents.entries.at(row.index));
    const CourseSegment& segment = prepared.contents.segments.at(row.index);
    if (SearchRule::Matches(SearchRule::Copy(segment.title), SearchRule::Copy(segment.desc), text))
        return true;
    for (int entry : prepared.segmentEntries.at(row.index))
        if (matchesEntry(prepared.contents.entries.at(entry))) return true;
    return false;
}

void SCourse::Finished(const QByteArray& id)
{
    if (!lazy) return;
    for (CourseEntry& entry : prepared.contents.entries) {
        if (entry.id != id || entry.kind != CourseEntry::Media || entry.finished) continue;
        entry.finished = true;
        if (WContent* row = Entry(entry.id)) row->SetPassed(true);
    }
}

WContent* SCourse::madeEntry(int index) const
{
    QWidget* row = lazy ? lazy->Built(prepared.entryRow.value(index, -1)) : nullptr;
    if (auto* segment = qobject_cast<WSegment*>(row)) {
        // Only the rows made so far: a closed segment's body waits for its opening.
        for (WContent* entry : segment->entries)
            if (entry->entry.id == prepared.contents.entries.at(index).id) return entry;
        return nullptr;
    }
    return qobject_cast<WContent*>(row);
}

int SCourse::indexOf(const QByteArray& id) const
{
    return prepared.entryIndex.value(id, -1);
}

void SCourse::storedRead(const StoredFiles::Found& found)
{
    if (found.states.size() != prepared.contents.entries.size()) return;
    stored = found.states;
    courseBytes = found.folderBytes;
    for (int i = 0; i < stored.size(); ++i)
        if (WContent* row =
                prepared.contents.entries.at(i).kind == CourseEntry::Media ? madeEntry(i) : nullptr)
            row->SetStored(stored.at(i));
    showBytes();
    emit StoredRead();
}

void SCourse::SetLeftOff(const MetaStore::LeftOff& leftOff)
{
    const int index = indexOf(leftOff.entry);
    const CourseEntry* lesson = index >= 0 ? &prepared.contents.entries.at(index) : nullptr;
    continueButton->setVisible(lesson != nullptr);
    if (!lesson) return;
    const QString title = TextDirection::isolated(lesson->NumberedTitle());
    continueButton->setToolTip(Shared::PlainToolTip(tr("Continue With %1").arg(title)));
    continueButton->setAccessibleName(tr("Continue With %1").arg(lesson->NumberedTitle()));
}

StoredState SCourse::StoredOf(const QByteArray& id) const
{
    return stored.value(indexOf(id));
}

void SCourse::Reread()
{
    if (!lazy) return;
    // The entries are shared, not copied: the pool thread names their files.
    reader->Read(folderPath, prepared.contents.entries, Settings::get().vlow);
}

void SCourse::Restat(const QByteArray& id)
{
    const int index = indexOf(id);
    // Before the folder's read answers, that answer will tell.
    if (index < 0 || prepared.contents.entries.at(index).kind != CourseEntry::Media || stored.isEmpty())
        return;
    const CourseEntry* entry = &prepared.contents.entries.at(index);
    const StoredState now =
        StoredFiles::ReadOne(folderPath, StoredFiles::WantedOf(*entry, Settings::get().vlow));
    // The other variant's file is not looked at: the course's bytes follow the shown file only.
    courseBytes = std::max<qint64>(courseBytes + now.length - stored.at(index).length, 0);
    stored[index] = now;
    if (WContent* row = madeEntry(index)) row->SetStored(now);
    showBytes();
}

void SCourse::showBytes()
{
    // Empty until the folder has been read; the line keeps its height, so the rows never move under the
    // pointer when the answer comes.
    bytesLabel->setText(
        courseBytes < 0 ? QString()
                        : tr("Course Bytes %1")
                              .arg(QLocale().formattedDataSize(courseBytes, 1, QLocale::DataSizeSIFormat)));
}

void SCourse::Record(const QJsonObject& userRecord)
{
    if (!lazy) return;
    for (CourseEntry& entry : prepared.contents.entries) {
        if (entry.kind != CourseEntry::Exam || entry.passed || !entry.PassedIn(userRecord)) continue;
        // Rows made from now on read the record; the exam's own row is made now if need be, as a segment
        // that has not opened yet still holds the record as it was.
        entry.passed = true;
        if (WContent* row = Entry(entry.id)) row->SetPassed(true);
    }
}

void SCourse::Search(const QString& text)
{
    query = text;
    if (!lazy) return;
    for (int i = 0; i < prepared.pageRows.size(); ++i) {
        if (auto* item = qobject_cast<WSearch*>(lazy->Built(i))) {
            item->Search(text);
            lazy->SetShown(i, !item->isHidden());
        } else {
            lazy->SetShown(i, text.isEmpty() || matches(prepared.pageRows.at(i), text));
        }
    }
    lazy->Fill();
}
