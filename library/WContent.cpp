#include "library/WContent.h"

WContent::WContent(int kindCode, QWidget* parent) : WSearch(parent), kind(kindCode) {}

bool WContent::Search(const QString& text)
{
    const bool match = text.isEmpty() || name.contains(text) || description.contains(text);
    setVisible(match);
    return match;
}
