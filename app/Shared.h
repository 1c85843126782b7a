#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QString>

// Pictures and text metrics computed once per process, so that the side panel can build
// hundreds of entries without rendering icons or measuring fonts again.
namespace Shared {

// "vid", "aud", "exm", "txt", "dls" at 13 x 13; "uw", "ub" arrows at 15 x 15 and "dw", "db" turned over.
void BuildIcons();
const QHash<QString, QPixmap>& Icons();

// Titles in the side panel are cut at this width of the shared metrics (about 29 characters), not at the
// panel's edge, so one measurement serves every row.
constexpr int titleWidth = 2300;

// Metrics of a "qzfont" face sized so that titleWidth pixels hold about 29 average characters.
void BuildMetrics();
const QFontMetrics& Metrics();
// A tool tip that shows the text as typed: a tool tip that looks like markup would otherwise be rendered.
QString PlainToolTip(const QString& text);
// The side the interface's lines start on, absolute: a publisher's description lines up under its title
// whatever the direction of its own text.
Qt::Alignment ReadingEdge();

// The point size that gives an average character width of 78 / 100 of a 100-point face's.
int MetricsPointSize(double averageWidthAt100);

} // namespace Shared
