/*
 * Overrides one style hint so a left click sets sliders absolutely; the base style answers the
 * rest.
 */
#include "player/SClickable.h"

int SClickable::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
