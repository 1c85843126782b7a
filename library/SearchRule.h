#pragma once

#include <QString>

// How the course list and the contents page match a search: the query and the item's copies are
// lower-cased with the Unicode mapping, and the query is a plain substring of the name or the
// description (markup included). Nothing is reordered; a non-match is only hidden.
namespace SearchRule {

// The search copy an item keeps of its "name" or raw "desc".
QString Copy(const QString& text);
// text is the query already lower-cased; an empty query matches everything.
bool Matches(const QString& name, const QString& description, const QString& text);

} // namespace SearchRule
