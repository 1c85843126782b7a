#pragma once

#include <QString>

// Publisher titles in an interface of either direction. A title keeps its own direction as one unit
// (first-strong isolate ... pop directional isolate), so that an English title with its number in the Persian
// interface, or a Persian one in the English interface, is not reordered around the text beside it: the
// number stays before the title, a question mark after it, and a name in a sentence stays whole.
namespace TextDirection {

// The text between U+2068 and U+2069; empty text stays empty.
QString isolated(const QString& text);

} // namespace TextDirection
