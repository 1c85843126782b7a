#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class WSlider;

// What a screen reader is told of the seek bar: a slider whose value is the lesson's time ("1:05/10:00"),
// not a bare number of seconds; setting its value seeks as a release on the bar does.
class SeekBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SeekBarAccessible(WSlider* bar);

    // Makes the accessibility framework use this class for the seek bar (the slider named "seek").
    static void Install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    WSlider* bar() const;
};
