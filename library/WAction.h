#pragma once

#include <QWidgetAction>

#include <functional>

class QLabel;

// A context-menu entry drawn as a label, so the menus of the side panel take the labels' style.
class WAction : public QWidgetAction
{
    Q_OBJECT
public:
    // text is already translated; action runs when the entry is triggered.
    WAction(const QString& text, QObject* parent, std::function<void()> action = {});

    QLabel* Label() const { return label; }

protected:
    // Menus show the one default label; no other widget is ever made for this entry.
    QWidget* createWidget(QWidget* parent) override;

private:
    QLabel* label;
};
