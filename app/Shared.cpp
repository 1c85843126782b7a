/*
 * Holds one process-wide table of rendered icons and one set of font metrics, each filled by its
 * Build function and then handed out by const reference. Both Build functions need an application
 * object; before they run, Icons gives an empty table and Metrics has nothing to return. The rest
 * are small helpers for alignment and tool tips.
 */
#include "app/Shared.h"

#include "store/Settings.h"

#include <QFont>
#include <QIcon>
#include <QTextDocument>
#include <QTransform>

#include <cmath>
#include <memory>

namespace {
QHash<QString, QPixmap> icons;
std::unique_ptr<QFontMetrics> metrics;
} // namespace

namespace Shared {

void BuildIcons()
{
    const auto render = [](const char* file, int size) {
        return QIcon(QStringLiteral(":/img/%1.svg").arg(QLatin1String(file)))
            .pixmap(size, size, QIcon::Normal, QIcon::Off);
    };
    for (const char* kind : {"vid", "aud", "exm", "txt", "dls", "stored"})
        icons.insert(QLatin1String(kind), render(kind, 13));
    QTransform turn;
    turn.rotate(180);
    const QPixmap up = render("arrow", 15);
    const QPixmap upDark = render("arrow_b", 15);
    icons.insert(QStringLiteral("uw"), up);
    icons.insert(QStringLiteral("dw"), up.transformed(turn, Qt::FastTransformation));
    icons.insert(QStringLiteral("ub"), upDark);
    icons.insert(QStringLiteral("db"), upDark.transformed(turn, Qt::FastTransformation));
}

const QHash<QString, QPixmap>& Icons()
{
    return icons;
}

// A width of 52 at 100 points gives 78 / 52 * 100 = 150 points, where an average character is
// about 78 pixels wide and 2300 / 78 is about 29. The width must be above zero.
int MetricsPointSize(double averageWidthAt100)
{
    return int(std::floor(78.0 / averageWidthAt100 * 100.0));
}

void BuildMetrics()
{
    QFont font(QStringLiteral("qzfont"));
    font.setPointSize(100);
    const double width = QFontMetrics(font).averageCharWidth();
    font.setPointSize(MetricsPointSize(width));
    metrics = std::make_unique<QFontMetrics>(font);
}

const QFontMetrics& Metrics()
{
    Q_ASSERT(metrics);
    return *metrics;
}

Qt::Alignment ReadingEdge()
{
    // Without AlignAbsolute, Qt would swap left and right in a right-to-left widget.
    return Qt::AlignAbsolute | (Settings::get().ltr ? Qt::AlignLeft : Qt::AlignRight);
}

QString PlainToolTip(const QString& text)
{
    // Only text the tool tip would take for markup needs escaping; any other stays as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace Shared
