#include "library/WMedia.h"

#include "library/CourseDocument.h"
#include "library/RowInput.h"
#include "library/SCourse.h"
#include "library/WAction.h"
#include "store/Settings.h"
#include "widgets/WDialog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>

WMedia::WMedia(QWidget* parent) : WContent(Media, parent) {}

WMedia::WMedia(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& courseFolder,
               SCourse* contents)
    : WContent(Media, number, entry, segment, gate, contents), folder(courseFolder)
{
    using namespace CourseDocument;
    audio = readString(entry.value(QLatin1String("type"))) == QLatin1String("aud");
    const QJsonArray size = entry.value(QLatin1String("size")).toArray();
    const QJsonArray cdn = entry.value(QLatin1String("cdn")).toArray();
    for (int i = 0; i < 2; ++i) {
        sizes[i] = readInt64(size.at(i));
        masks[i] = readInt(cdn.at(i));
    }
    picture = readString(entry.value(QLatin1String("img")));
    chapters = CourseDocument::chapters(entry.value(QLatin1String("items")).toArray());
    grabGesture(Qt::TapAndHoldGesture);
}

int WMedia::Variant(bool preferLow) const
{
    return CourseDocument::variant(preferLow, sizes[1]);
}

QString WMedia::FileName(int variant) const
{
    return CourseDocument::mediaFileName(id, variant);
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
    const int light = Variant(Settings::get().vlow);
    const QString name = FileName(light);
    // Without an identifier there is no file to fetch or delete.
    if (name.isEmpty()) return menu;
    const QFileInfo file(folder.filePath(name));
    const qint64 length = file.exists() ? file.size() : 0;
    if (length < sizes[light]) {
        menu->addAction(new WAction(tr("Add to Download List"), menu, [this, light] {
            if (page && page->addDownload) page->addDownload(this, light);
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
    // The page may have been rebuilt while the question was open.
    QPointer<WMedia> entry(this);
    dialog->Button(tr("Delete File"), [entry] {
        if (entry && entry->page && entry->page->deleteFiles) entry->page->deleteFiles(entry);
    });
    dialog->Message(tr("Delete %1 File?").arg(title), true);
}
