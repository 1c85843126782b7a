#pragma once

#include "library/WContent.h"

// The row of an exam of a course.
class WExam : public WContent
{
    Q_OBJECT
public:
    using WContent::WContent;
};
