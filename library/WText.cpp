/*
 * Builds a text page's row, turning the entry's "text" value into page HTML that takes its
 * pictures from the course folder.
 */
#include "library/WText.h"

#include "library/CourseDocument.h"

WText::WText(QWidget* parent) : WContent(Text, parent) {}

WText::WText(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
             SCourse* contents)
    : WContent(Text, number, entry, segment, gate, contents)
{
    using namespace CourseDocument;
    html = pageHtml(readString(entry.value(QLatin1String("text"))), picturesFolder(folder.absolutePath()));
}
