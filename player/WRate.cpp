/*
 * Puts the slider and its label in one row and turns slider steps into a rate factor and its text;
 * the label's text changes only through SetLabel, as no connection to the slider is made here.
 */
#include "player/WRate.h"

#include "player/WSlider.h"

#include <QHBoxLayout>
#include <QLabel>

WRate::WRate(QWidget* parent) : WHover(36, 40, 0, 35, 5, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    label = new QLabel(LabelFor(Slider()->value()));
    label->setAlignment(Qt::AlignRight);
    label->setFixedSize(36, 16);
    label->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; font-size: 12px; "
                                        "padding: 2px 3px; font-weight: bold"));
    layout->addWidget(Slider());
    layout->addWidget(label);
}

double WRate::FactorFor(int step)
{
    return (step + 5) / 10.0;
}

QString WRate::LabelFor(int step)
{
    // Step 7 gives 1.2 and so "1.2x".
    return QString::asprintf("%01.1fx", FactorFor(step));
}

void WRate::SetLabel(const QString& text)
{
    label->setText(text);
}
