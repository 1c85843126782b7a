#include "library/WCourse.h"

#include "app/Access.h"
#include "app/Shared.h"
#include "downloads/DownloadQueue.h"
#include "library/CourseDocument.h"
#include "library/CourseLibrary.h"
#include "library/RowInput.h"
#include "library/SearchRule.h"
#include "library/StoredReader.h"
#include "library/WAction.h"
#include "store/CourseStore.h"
#include "store/Settings.h"
#include "text/PublisherHtml.h"
#include "text/TextDirection.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

WCourse::WCourse(const CourseStore::Row& row) : lid(row.lid), cid(row.cid), path(row.path)
{
    const QJsonObject info = CourseDocument::parseObject(row.info);
    title = CourseDocument::courseName(info);
    const QString desc = CourseDocument::readString(info.value(QLatin1String("desc")));
    name = SearchRule::Copy(title);
    description = SearchRule::Copy(desc);
    RowInput::MakeRow(this);
    // A course the service sent without a name is still read out by its description.
    setAccessibleName(!title.isEmpty() ? title : CourseDocument::plainText(desc).trimmed());
    const QChar mark = CourseDocument::directionMark(Settings::get().ltr);

    setObjectName(QStringLiteral("course"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The title is the publisher's text, shown as typed.
    nameLabel = new QLabel(mark + TextDirection::isolated(Shared::Metrics().elidedText(title, Qt::ElideRight,
                                                                                       Shared::titleWidth)));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setCursor(Qt::PointingHandCursor);
    nameLabel->setToolTip(Shared::PlainToolTip(TextDirection::isolated(name)));
    layout->addWidget(nameLabel);
    descLabel = new QLabel(PublisherHtml::Safe(
        QStringLiteral("<div style='line-height: 1.1;'>") + mark + desc + QStringLiteral("</div>"),
        path.isEmpty() ? QString() : CourseDocument::picturesFolder(path)));
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setTextFormat(Qt::RichText);
    // Without interaction the label lets every click through to the entry, links included.
    descLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    descLabel->setContentsMargins(0, 0, 0, 0);
    descLabel->setOpenExternalLinks(true);
    descLabel->setWordWrap(true);
    descLabel->setAlignment(Shared::ReadingEdge() | Qt::AlignTop);
    layout->addWidget(descLabel);

    grabGesture(Qt::TapAndHoldGesture);
}

bool WCourse::event(QEvent* event)
{
    if (!isEnabled()) return QWidget::event(event);
    const std::optional<bool> handled = RowInput::Handle(
        this, event, [this] { emit Open(lid, cid); }, [this](const QPoint& at) { Menu(at); });
    return handled ? *handled : QWidget::event(event);
}

QMenu* WCourse::NewMenu()
{
    auto* menu = new QMenu(this);
    const auto add = [menu](const QString& text, std::function<void()> action) {
        menu->addAction(new WAction(text, menu, std::move(action)));
    };
    if (!leftOff.entry.isEmpty()) add(tr("Continue"), [this] { emit Continue(lid, cid); });
    add(tr("Support Page"), [this] { QDesktopServices::openUrl(QUrl(Access::SupportPage(lid, cid))); });
    add(tr("Download Page"), [this] { QDesktopServices::openUrl(QUrl(Access::DownloadPage(lid, cid))); });
    add(tr("Show Storage Location"), [this] { ShowLocation(); });
    add(tr("Change Storage Location"), [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose New Location"), path,
                                                                 QFileDialog::ShowDirsOnly);
        if (!folder.isEmpty()) ChangeLocation(folder);
    });
    if (downloads) add(tr("Download Course"), [this] { DownloadCourse(); });
    add(tr("Delete Files"), [this] {
        confirm(tr("Delete Files"), tr("Delete %1 Files?").arg(TextDirection::isolated(name).toHtmlEscaped()),
                &WCourse::DeleteFiles);
    });
    add(tr("Delete Course"), [this] {
        confirm(tr("Delete Course"),
                tr("Delete %1 Course?").arg(TextDirection::isolated(name).toHtmlEscaped()),
                &WCourse::DeleteCourse);
    });
    return menu;
}

void WCourse::Menu(const QPoint& position)
{
    QMenu* menu = NewMenu();
    menu->exec(position);
    // An entry's action may have started a rebuild of the list; the menu goes with the event loop.
    menu->deleteLater();
}

void WCourse::confirm(const QString& button, const QString& message, void (WCourse::*action)())
{
    auto* dialog = new WDialog(window());
    dialog->Button(tr("Cancel"));
    // The list may be rebuilt while the question is open; an answer about a gone entry does nothing.
    dialog->Button(button, [entry = QPointer<WCourse>(this), action] {
        if (entry) (entry->*action)();
    });
    dialog->Message(message, true);
}

void WCourse::ShowLocation()
{
    // A local path, not a URL in tolerant mode: "C:/x" would read as scheme "c" and "/x" as no scheme.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    auto* dialog = new WDialog(window());
    const QString shown = path;
    dialog->Button(tr("Copy"), [shown] { QGuiApplication::clipboard()->setText(shown); });
    dialog->Message(shown.toHtmlEscaped(), true);
}

void WCourse::ChangeLocation(const QString& folder)
{
    if (CourseLibrary::Relocate(lid, cid, folder)) path = folder;
}

void WCourse::DeleteFiles()
{
    // The files go once the download list's worker has let go of them, and the list keeps away until they
    // are gone. The list may be reloaded meanwhile, taking this row with it: the deletion and the release
    // do not depend on it.
    const QPointer<WCourse> self(this);
    const QPointer<DownloadQueue> queue(downloads);
    const auto remove = [self, queue, lid = lid, cid = cid, folder = path] {
        const CourseLibrary::Deleted deleted = CourseLibrary::DeleteCourseFiles(lid, cid, folder);
        if (queue) queue->ReleaseCourse(lid, cid);
        if (deleted != CourseLibrary::Deleted::FilesFailed || !self) return;
        auto* dialog = new WDialog(self->window());
        dialog->Button(QCoreApplication::translate("WDialog", "Close"));
        dialog->Message(tr("Delete Failed.") + QStringLiteral("<br>") + folder.toHtmlEscaped(), true);
    };
    if (downloads)
        downloads->HoldCourse(lid, cid, downloads, remove);
    else
        remove();
}

void WCourse::SetLeftOff(const MetaStore::LeftOff& left)
{
    leftOff = left;
    if (leftOff.entry.isEmpty()) {
        if (leftLabel) leftLabel->hide();
        return;
    }
    if (!leftLabel) {
        leftLabel = new QLabel;
        leftLabel->setObjectName(QStringLiteral("left"));
        leftLabel->setTextFormat(Qt::PlainText);
        leftLabel->setAlignment(Shared::ReadingEdge() | Qt::AlignTop);
        layout()->addWidget(leftLabel);
    }
    const QChar mark = CourseDocument::directionMark(Settings::get().ltr);
    // The lesson's title is the publisher's, isolated so its direction does not reorder the line.
    leftLabel->setText(mark + tr("Left Off %1 %2")
                                  .arg(TextDirection::isolated(Shared::Metrics().elidedText(
                                      leftOff.title, Qt::ElideRight, Shared::titleWidth * 2 / 3)))
                                  .arg(leftOff.permille / 10));
    leftLabel->setToolTip(Shared::PlainToolTip(TextDirection::isolated(leftOff.title)));
    leftLabel->show();
}

void WCourse::DownloadCourse()
{
    QVector<DownloadStore::Row> rows;
    if (!downloads || !CourseLibrary::LessonFiles(lid, cid, Settings::get().vlow, rows)) return;
    if (rows.isEmpty()) {
        // A course never opened has no contents yet; one opened has no lesson to fetch.
        QByteArray document;
        const bool known = CourseStore::Contents(lid, cid, document) && !document.isEmpty();
        say(known ? tr("Course Stored %1.") : tr("Course Not Opened %1."));
        return;
    }
    // Whether each file is whole is read off the interface thread: a course may hold thousands.
    QVector<StoredFiles::Wanted> files;
    for (const DownloadStore::Row& row : rows)
        files.append({CourseDocument::mediaFileName(row.mid, row.low), row.size});
    auto* reader = new StoredReader(this);
    connect(reader, &StoredReader::Done, this, [this, reader, rows](const StoredFiles::Found& found) {
        reader->deleteLater();
        const QVector<DownloadStore::Row> missing = CourseLibrary::NotWhole(rows, found.states);
        if (missing.isEmpty() || !downloads) {
            say(tr("Course Stored %1."));
            return;
        }
        for (const DownloadStore::Row& row : missing)
            downloads->Add(row);
        emit DownloadsAdded();
    });
    reader->Read(path, files);
}

void WCourse::say(const QString& message)
{
    auto* dialog = new WDialog(window());
    dialog->Button(QCoreApplication::translate("WDialog", "Close"));
    dialog->Message(message.arg(TextDirection::isolated(title).toHtmlEscaped()), true);
}

void WCourse::DeleteCourse()
{
    if (CourseLibrary::RemoveCourse(lid, cid)) emit Removed();
}
