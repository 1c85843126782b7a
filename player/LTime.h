#pragma once

#include <QLabel>

// Time display of the control bar: position over total, or the remaining time after a click.
class LTime : public QLabel
{
    Q_OBJECT
public:
    explicit LTime(QWidget* parent = nullptr);

    void SetTotal(int seconds);
    void SetPosition(int seconds);

    // "ss" below a minute, "m:ss" below ten minutes, "mm:ss" below an hour, else "h:mm:ss".
    static QString FormatFor(int totalSeconds);
    static QString Text(int position, int total, bool remaining, const QString& format);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int total = 0;
    int position = 0;
    bool remaining = false;
    QString format = QStringLiteral("hh:mm:ss");
};
