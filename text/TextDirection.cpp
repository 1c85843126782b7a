/*
 * Wraps non-empty text in a pair of invisible direction marks.
 */
#include "text/TextDirection.h"

namespace TextDirection {

QString isolated(const QString& text)
{
    // The marks alone would make an empty title test non-empty.
    if (text.isEmpty()) return text;
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace TextDirection
