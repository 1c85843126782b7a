#include "player/MSubtitles.h"

#include <QPainter>
#include <QTextLayout>

namespace {
// Text height as a share of the area's, or of its width in a narrow area: readable from a laptop's distance
// without hiding the picture.
constexpr double textShare = 0.045;
constexpr double textShareOfWidth = 0.035;
constexpr int smallestPixels = 13;
// Lines wrap within this share of the width, and the lowest box stands this share of the height above the
// area's bottom (the control bar's top while it shows).
constexpr double widthShare = 0.86;
constexpr double bottomShare = 0.05;
} // namespace

MSubtitles::MSubtitles(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void MSubtitles::SetTrack(const SubtitleTrack& cues)
{
    track = cues;
    showing.clear();
    track.At(position, showing);
    setVisible(!track.IsEmpty());
    update();
}

void MSubtitles::SetPosition(qint64 ms)
{
    position = ms;
    if (track.IsEmpty()) return;
    QVarLengthArray<int, 4> now;
    track.At(ms, now);
    // Most pictures change nothing on screen; only a change of cues costs a paint.
    if (now == showing) return;
    showing = now;
    update();
}

QStringList MSubtitles::Showing() const
{
    QStringList texts;
    for (int index : showing)
        texts << track.Cues().at(index).text;
    return texts;
}

void MSubtitles::paintEvent(QPaintEvent*)
{
    if (showing.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(
        std::max(smallestPixels, int(std::min(height() * textShare, width() * textShareOfWidth))));
    const qreal lineWidth = width() * widthShare;
    const qreal pad = font.pixelSize() * 0.3;

    // Each cue is laid out alone, then the cues are stacked upwards from the bottom, the last one lowest.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    qreal total = 0;
    for (int index : showing) {
        const SubtitleCue& cue = track.Cues().at(index);
        QString text = cue.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        auto layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option(Qt::AlignHCenter);
        // Each cue reads in the direction of its own words, whatever the interface's.
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout->setTextOption(option);
        QVector<QTextLayout::FormatRange> formats;
        for (const SubtitleSpan& span : cue.spans) {
            QTextLayout::FormatRange range;
            range.start = span.start;
            range.length = span.length;
            range.format.setFontWeight(span.bold ? QFont::Bold : QFont::Normal);
            range.format.setFontItalic(span.italic);
            formats << range;
        }
        layout->setFormats(formats);
        layout->beginLayout();
        qreal y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height() + pad;
        }
        layout->endLayout();
        total += y;
        layouts.push_back(std::move(layout));
    }

    qreal top = height() * (1 - bottomShare) - total;
    const qreal left = (width() - lineWidth) / 2;
    for (const auto& layout : layouts) {
        const QPointF origin(left, top);
        // A box behind each line keeps the words legible over any picture.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF words = layout->lineAt(i).naturalTextRect().translated(origin);
            painter.fillRect(words.adjusted(-pad, -pad / 2, pad, pad / 2), QColor(0, 0, 0, 170));
        }
        painter.setPen(Qt::white);
        layout->draw(&painter, origin);
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        top += last.y() + last.height() + pad;
    }
}
