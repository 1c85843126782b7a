/*
 * Presents the seek bar to assistive technology as a slider counted in seconds. Install()
 * registers a factory that wraps the matching slider, and the value methods are then reached
 * through interface_cast(). The current and maximum values are read from the widget at each call,
 * so no copy can go stale.
 */
#include "player/SeekBarAccessible.h"

#include "player/LTime.h"
#include "player/WSlider.h"

SeekBarAccessible::SeekBarAccessible(WSlider* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

void SeekBarAccessible::Install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
        // Both names must match before the unchecked cast below; null leaves the object to other
        // factories.
        if (key != QLatin1String("WSlider") || object->objectName() != QLatin1String("seek")) return nullptr;
        return new SeekBarAccessible(static_cast<WSlider*>(object));
    });
}

WSlider* SeekBarAccessible::bar() const
{
    return static_cast<WSlider*>(widget());
}

void* SeekBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast selects the second base's address, which a plain this would miss once turned into
    // void*.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString SeekBarAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value) return QAccessibleWidget::text(type);
    const int total = bar()->maximum();
    // Minutes always: "05/20" alone does not read as a time.
    const QString format = total < 60 ? QStringLiteral("m:ss") : LTime::FormatFor(total);
    return LTime::Text(bar()->value(), total, false, format);
}

QVariant SeekBarAccessible::currentValue() const
{
    return bar()->value();
}

void SeekBarAccessible::setCurrentValue(const QVariant& value)
{
    // With a maximum of 600, 700 becomes 600 and -5 becomes 0.
    const int seconds = qBound(0, value.toInt(), bar()->maximum());
    bar()->setValue(seconds);
    emit bar()->Changed(seconds);
}

QVariant SeekBarAccessible::maximumValue() const
{
    return bar()->maximum();
}

QVariant SeekBarAccessible::minimumValue() const
{
    return 0;
}

QVariant SeekBarAccessible::minimumStepSize() const
{
    return 10;
}
