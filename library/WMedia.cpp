#include "library/WMedia.h"

#include "library/CourseDocument.h"
#include "library/RowInput.h"
#include "library/SCourse.h"
#include "library/StoredFiles.h"
#include "library/WAction.h"
#include "store/Settings.h"
#include "widgets/WDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>

WMedia::WMedia(const CourseEntry& record, WSegment* segment, const QString& courseFolder, SCourse* contents)
    : WContent(record, segment, contents), folder(courseFolder)
{
    grabGesture(Qt::TapAndHoldGesture);
}

bool WMedia::event(QEvent* event)
{
    // Painting, polishing and the rest still go to the base: the selected style and the layout need them.
    if (!isEnabled()) return WContent::event(event);
    const std::optional<bool> handled = RowInput::Handle(
        this, event, [this] { Open(); }, [this](const QPoint& at) { Menu(at); });
    return handled ? *handled : WContent::event(event);
}

QMenu* WMedia::NewMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const int light = entry.Variant(Settings::get().vlow);
    const QString name = entry.FileName(light);
    // Without an identifier there is no file to fetch or delete.
    if (name.isEmpty()) return menu;
    const QFileInfo file(QDir(folder).filePath(name));
    // Whole means the header and every media byte: a file that lacks only its last bytes is still offered.
    if (StoredFiles::ReadOne(folder, {name, entry.sizes[light]}).kind != StoredState::Whole) {
        menu->addAction(new WAction(tr("Add to Download List"), menu, [this, light] {
            if (page) emit page->AddDownload(entry, light);
        }));
    }
    if (file.exists()) menu->addAction(new WAction(tr("Delete File"), menu, [this] { confirmDelete(); }));
    return menu;
}

void WMedia::Menu(const QPoint& global)
{
    QMenu* menu = NewMenu(this);
    if (!menu->isEmpty()) menu->exec(global);
    menu->deleteLater();
}

void WMedia::confirmDelete()
{
    auto* dialog = new WDialog(window());
    dialog->Button(tr("Cancel"));
    // The answer is about the entry as it was asked for, even if the page was rebuilt meanwhile.
    QPointer<SCourse> contents(page);
    dialog->Button(tr("Delete File"), [contents, record = entry] {
        if (contents) emit contents->DeleteFiles(record);
    });
    dialog->Message(tr("Delete %1 File?").arg(entry.title.toHtmlEscaped()), true);
}
