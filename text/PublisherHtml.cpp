#include "text/PublisherHtml.h"

#include "text/TextRules.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVector>

namespace PublisherHtml {

namespace {
// Nothing the label could load without one of these: pictures (src), backgrounds (the attribute or CSS),
// style sheets (link, @import) and CSS addresses. Text without them is passed on unparsed.
const QRegularExpression mayLoad(QStringLiteral("src|background|link|import|url\\s*\\("),
                                 QRegularExpression::CaseInsensitiveOption);

// Parses the text the way a label does, answering every load itself, so reading it touches nothing and
// tells which loads the rule refuses.
class Probe : public QTextDocument
{
public:
    explicit Probe(const QString& folder) : pictures(folder) {}

    bool allowed(const QUrl& address) const { return !TextRules::localPicture(address, pictures).isEmpty(); }

    bool refused = false;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource || !allowed(name)) refused = true;
        // Never a missing resource: the picture drawing would look for that on the disk itself.
        if (type == QTextDocument::ImageResource) return placeholder();
        return QStringLiteral(" ");
    }

private:
    static QImage placeholder()
    {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }

    QString pictures;
};

// Clears a background the rule refuses; true when it did.
bool clearBackground(QTextFormat& format, const Probe& probe)
{
    if (!format.hasProperty(QTextFormat::BackgroundImageUrl)) return false;
    if (probe.allowed(QUrl(format.stringProperty(QTextFormat::BackgroundImageUrl)))) return false;
    format.clearProperty(QTextFormat::BackgroundImageUrl);
    return true;
}

void clearFrameBackgrounds(QTextFrame* frame, const Probe& probe)
{
    QTextFrameFormat format = frame->frameFormat();
    if (clearBackground(format, probe)) frame->setFrameFormat(format);
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextFormat cellFormat = cell.format();
                if (clearBackground(cellFormat, probe)) cell.setFormat(cellFormat.toCharFormat());
            }
        }
    }
    for (QTextFrame* child : frame->childFrames())
        clearFrameBackgrounds(child, probe);
}
} // namespace

QString Safe(const QString& html, const QString& picturesFolder)
{
    if (!html.contains(mayLoad)) return html;
    Probe document(picturesFolder);
    document.setHtml(html);

    // Pictures load when laid out, after parsing: they are judged by name here. Going backwards keeps the
    // positions of those still to come.
    QVector<int> refusedPictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextFormat blockFormat = block.blockFormat();
        if (clearBackground(blockFormat, document)) {
            QTextCursor(block).setBlockFormat(blockFormat.toBlockFormat());
            document.refused = true;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && !document.allowed(QUrl(format.toImageFormat().name()))) {
                for (int i = 0; i < fragment.length(); ++i)
                    refusedPictures.append(fragment.position() + i);
            }
        }
    }
    if (!document.refused && refusedPictures.isEmpty()) return html;

    for (auto position = refusedPictures.crbegin(); position != refusedPictures.crend(); ++position) {
        QTextCursor cursor(&document);
        cursor.setPosition(*position);
        cursor.setPosition(*position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    clearFrameBackgrounds(document.rootFrame(), document);
    // The exported body names the probe's font; the label's own font and style sheet must stay in charge.
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    return document.toHtml().replace(bodyStyle, QStringLiteral("<body>"));
}

} // namespace PublisherHtml
