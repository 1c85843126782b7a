/*
 * Shows a position and a total in one label, both in the pattern chosen from the total. Call
 * SetTotal before SetPosition: only the latter redraws, using the stored total and format.
 */
#include "player/LTime.h"

#include <QTime>

LTime::LTime(QWidget* parent) : QLabel(parent)
{
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size: 14px"));
    setText(QStringLiteral("00:00:00"));
}

QString LTime::FormatFor(int totalSeconds)
{
    if (totalSeconds < 60) return QStringLiteral("ss");
    if (totalSeconds < 600) return QStringLiteral("m:ss");
    if (totalSeconds < 3600) return QStringLiteral("mm:ss");
    return QStringLiteral("h:mm:ss");
}

QString LTime::Text(int position, int total, bool remaining, const QString& format)
{
    // With total 600, position 65 and mm:ss the result is 01:05/10:00, or -08:55/10:00 when
    // remaining is set.
    const QString t = QTime(0, 0).addSecs(total).toString(format);
    const QString s = QTime(0, 0).addSecs(remaining ? total - position : position).toString(format);
    return (remaining ? QStringLiteral("-") : QString()) + s + QLatin1Char('/') + t;
}

void LTime::SetTotal(int seconds)
{
    total = seconds;
    format = FormatFor(seconds);
}

void LTime::SetPosition(int seconds)
{
    position = seconds;
    setText(Text(position, total, remaining, format));
}

void LTime::mouseReleaseEvent(QMouseEvent* event)
{
    remaining = !remaining;
    // Redraws from the stored position, so the click shows at once.
    SetPosition(position);
    QLabel::mouseReleaseEvent(event);
}
