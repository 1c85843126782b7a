#include "player/MCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MCard::MCard(QWidget* overlay) : QWidget(overlay)
{
    auto* fill = new QHBoxLayout(overlay);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(this);
    setMinimumSize(350, 210);
    // The overlay takes the player area's size; the content must not ask for more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column = new QVBoxLayout(this);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    column->addStretch();
}

void MCard::Add(QWidget* row, Qt::Alignment alignment)
{
    // Rows go between the two stretches, which keep them centred.
    column->insertWidget(column->count() - 1, row, 0, alignment);
}

QLabel* MCard::AddText()
{
    auto* text = new QLabel;
    text->setStyleSheet(QStringLiteral("font-size: 14px"));
    text->setAlignment(Qt::AlignCenter);
    Add(text);
    return text;
}
