#include "library/WSide.h"

#include "app/Win.h"
#include "store/Settings.h"

#include <QVBoxLayout>

WSide::WSide(Win* owner) : QFrame(owner), window(owner)
{
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumHeight(0);
    setLayoutDirection(Settings::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WSide::Init() {}

void WSide::ShowCourses() {}
