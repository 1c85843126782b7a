/*
 * Folds text to lower case and looks for the query in it.
 */
#include "library/SearchRule.h"

namespace SearchRule {

QString Copy(const QString& text)
{
    return text.toLower();
}

bool Matches(const QString& name, const QString& description, const QString& text)
{
    // Folded copies make the cheaper case-sensitive search enough.
    return text.isEmpty() || name.contains(text, Qt::CaseSensitive) ||
           description.contains(text, Qt::CaseSensitive);
}

} // namespace SearchRule
