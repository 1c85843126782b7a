#include "text/MText.h"

#include "library/CourseDocument.h"
#include "text/TextPictures.h"
#include "text/TextRules.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
QTextBlockFormat bodyFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    return format;
}

QTextBlockFormat pictureFormat()
{
    QTextBlockFormat format;
    format.setTopMargin(5);
    format.setBottomMargin(10);
    format.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return format;
}

constexpr int pictureQuality = 100;
// Next to the natural width in the user property: the natural height, read from the same header.
constexpr int naturalHeightProperty = QTextFormat::UserProperty + 1;
} // namespace

MText::MText(QWidget* parent) : QTextBrowser(parent), drawer(new TextPictures(this))
{
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    // No context menu: the actions-menu policy with no actions.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long page shows that it goes on: wider than the other pages' hairline, in a grey that reads on white.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical {width: 8px; background: #EEE} QScrollBar::handle:vertical {background: #999; "
        "min-height: 24px}"));
    // Links come from the publisher: this page decides which ones open, and the document never navigates.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MText::openLink);
    connect(drawer, &TextPictures::Ready, viewport(), QOverload<>::of(&QWidget::update));
    replaceDocument(newDocument());

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(properties);
}

void MText::ScrollBy(int sliderAction)
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderAction(sliderAction));
}

void MText::SetFolder(const QString& picturesFolder)
{
    folder = picturesFolder;
    drawer->SetFolder(picturesFolder);
}

QTextDocument* MText::newDocument()
{
    // Its parent is the page, so whatever it loads besides the pictures the drawer draws (a style sheet,
    // a background) goes through loadResource below.
    auto* document = new QTextDocument(this);
    // The page's own font (its style sheet's too), as the document a browser makes for itself has.
    ensurePolished();
    document->setDefaultFont(font());
    document->setUndoRedoEnabled(false);
    document->setDefaultStyleSheet(QStringLiteral("pre {white-space: normal}"));
    document->setDocumentMargin(20);
    return document;
}

void MText::replaceDocument(QTextDocument* next)
{
    // The browser deletes the document it made itself; the ones made here go here.
    QTextDocument* old = document();
    QTextDocument* ours = old && old->parent() == this ? old : nullptr;
    drawer->Attach(next);
    setDocument(next);
    delete ours;
}

void MText::Show(const CourseEntry& entry)
{
    setAccessibleName(entry.title);
    // The document is arranged and its pictures sized before the page shows it: laid out with sizes
    // missing, every picture would be decoded only to learn its size.
    QTextDocument* next = newDocument();
    next->setHtml(QStringLiteral("<h2 style='text-align: center;'>") + entry.title.toLower().toHtmlEscaped() +
                  QStringLiteral("</h2>") + TextRules::dropBreaks(entry.html));
    collectPictures(next);

    QTextCursor cursor(next);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(bodyFormat());

    // Each picture starts a centred block and the text after it goes back to a body block. A picture that
    // already starts (or ends) its block needs no new block there, so no empty line appears around it.
    int shift = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        int position = pictures.at(i) + shift;
        cursor.setPosition(position);
        if (cursor.atBlockStart()) {
            cursor.setBlockFormat(pictureFormat());
        } else {
            cursor.insertBlock(pictureFormat());
            ++shift;
            ++position;
        }
        if (i + 1 < pictures.size() && pictures.at(i + 1) + shift == position + 1) continue;
        cursor.setPosition(position + 1);
        if (!cursor.atBlockEnd()) {
            cursor.insertBlock(bodyFormat());
            ++shift;
        }
    }
    cursor.endEditBlock();

    fitPictures(next);
    replaceDocument(next);
    show();
}

void MText::collectPictures(const QTextDocument* document)
{
    pictures.clear();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
            // Equal pictures side by side share one fragment.
            for (int k = 0; k < fragment.length(); ++k)
                pictures << fragment.position() + k;
        }
    }
}

void MText::FitPictures()
{
    fitPictures(document());
}

void MText::fitPictures(QTextDocument* document)
{
    collectPictures(document);
    if (pictures.isEmpty()) return;
    const int pageWidth = width();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int position : qAsConst(pictures)) {
        cursor.setPosition(position + 1);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        int natural = format.property(QTextFormat::UserProperty).toInt();
        if (natural == 0) {
            const QString path = TextRules::localPicture(QUrl(format.name()), folder);
            const QSize size = path.isEmpty() ? QSize() : TextRules::naturalSize(path);
            natural = size.isValid() ? size.width() : -1;
            format.setProperty(QTextFormat::UserProperty, natural);
            format.setProperty(naturalHeightProperty, size.height());
        }
        format.setProperty(QTextFormat::ImageQuality, pictureQuality);
        // With both sides given the layout needs no picture: only the pictures painted are decoded. An
        // unreadable one keeps no size and is drawn as the small missing-picture sign.
        const int fitted = TextRules::fittedWidth(natural, pageWidth);
        if (fitted > 0) {
            format.setWidth(fitted);
            format.setHeight(TextRules::fittedHeight(
                QSize(natural, format.property(naturalHeightProperty).toInt()), fitted));
        } else {
            format.clearProperty(QTextFormat::ImageWidth);
            format.clearProperty(QTextFormat::ImageHeight);
        }
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

QVariant MText::loadResource(int type, const QUrl& name)
{
    // Nothing reaches the network or the rest of the disk: only pictures of the course's pictures folder.
    // A refused resource is an empty one and a refused picture the small placeholder, never a missing one:
    // the document and its picture drawing would look for a missing one on the disk themselves.
    // (Qt counts an empty text as missing; a blank is nothing to render.)
    if (type != QTextDocument::ImageResource) return QStringLiteral(" ");
    const QString path = TextRules::localPicture(name, folder);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return TextPictures::Missing();
    // An unreadable picture of the folder turns into the placeholder where it is drawn.
    return file.readAll();
}

void MText::openLink(const QUrl& url)
{
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    if (CourseDocument::openableLink(url)) QDesktopServices::openUrl(url);
}

void MText::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::FontChange) document()->setDefaultFont(font());
}

void MText::resizeEvent(QResizeEvent* event)
{
    FitPictures();
    QTextBrowser::resizeEvent(event);
}
