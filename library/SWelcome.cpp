/*
 * Builds the panel for an empty library: a settings button in the head row, then a centred
 * heading, an explanation and an add button. Nothing is connected here; both buttons are handed
 * out through their getters for their clicks to be wired elsewhere.
 */
#include "library/SWelcome.h"

#include "widgets/BButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SWelcome::SWelcome(QWidget* parent) : WPane(parent)
{
    Title()->setText(tr("Courses List"));
    Back()->hide();
    // The language and the rest of the settings must be reachable before the first course is added.
    settingsButton = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    rowLayout->addWidget(settingsButton);

    // The labels and button below are created without a parent; adding them to this layout gives
    // them to the content widget, which then deletes them.
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(25, 40, 25, 25);
    layout->setSpacing(15);
    auto* heading = new QLabel(tr("Library Empty."));
    heading->setObjectName(QStringLiteral("name"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* origin = new QLabel(tr("Courses Origin."));
    origin->setObjectName(QStringLiteral("desc"));
    origin->setWordWrap(true);
    origin->setAlignment(Qt::AlignCenter);
    layout->addWidget(origin);
    addButton = new QPushButton(tr("Add Course"));
    // The style sheet's #add selector matches this name, so change both together.
    addButton->setObjectName(QStringLiteral("add"));
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setFocusPolicy(Qt::NoFocus);
    addButton->setStyleSheet(
        QStringLiteral("#add {border: 1px solid #FFF; border-radius: 5px; padding: 6px 20px}"));
    layout->addWidget(addButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
