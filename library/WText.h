#pragma once

#include "library/WContent.h"

// The row of a text page of a course ("txt" or "dls").
class WText : public WContent
{
    Q_OBJECT
public:
    using WContent::WContent;
};
