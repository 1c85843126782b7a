#pragma once

#include <QProxyStyle>

// Slider style whose left clicks jump straight to the clicked place instead of paging.
class SClickable : public QProxyStyle
{
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
