/*
 * Keeps a card with a ring, a message and a help button in front while progress stays below 1.
 * Each such report refreshes the card and raises it; a report of 1 or more stops the ring and
 * hides everything.
 */
#include "player/MLoad.h"

#include "app/Service.h"
#include "player/MCard.h"
#include "widgets/WLoad.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

MLoad::MLoad(QWidget* parent) : QFrame(parent)
{
    auto* card = new MCard(this);
    ring = new WLoad(nullptr, 80, 9, 14, QColor(QStringLiteral("#06e69a")));
    card->Add(ring, Qt::AlignCenter);
    text = card->AddText();
    text->hide();
    help = new QPushButton(tr("Network Help"));
    help->setCursor(Qt::PointingHandCursor);
    help->hide();
    card->Add(help, Qt::AlignCenter);
    connect(help, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://") + Service::HelpBase() + QStringLiteral("/player/")));
    });
    // Calling Hide() here would do nothing, since hidden starts out true.
    QFrame::hide();
}

void MLoad::Progress(double progress, const QString& message)
{
    if (progress >= 1) {
        Hide();
        return;
    }
    hidden = false;
    ring->Progress(progress);
    text->setText(message);
    text->setVisible(!message.isEmpty());
    help->setVisible(!message.isEmpty());
    show();
    raise();
}

void MLoad::Hide()
{
    // Repeated reports of completion end here, so the ring is stopped once per showing.
    if (hidden) return;
    hidden = true;
    ring->Stop();
    QFrame::hide();
}
