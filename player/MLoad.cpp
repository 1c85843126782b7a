#include "player/MLoad.h"

#include "app/Service.h"
#include "widgets/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MLoad::MLoad(QWidget* parent) : QFrame(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* inner = new QWidget;
    inner->setMinimumSize(350, 210);
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(inner);
    auto* layout = new QVBoxLayout(inner);
    layout->setSpacing(15);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addStretch();
    ring = new WLoad(nullptr, 80, 9, 14, QColor(QStringLiteral("#06e69a")));
    layout->addWidget(ring, 0, Qt::AlignCenter);
    text = new QLabel;
    text->setStyleSheet(QStringLiteral("font-size: 14px"));
    text->setAlignment(Qt::AlignCenter);
    text->hide();
    layout->addWidget(text);
    help = new QPushButton(tr("Network Help"));
    help->setCursor(Qt::PointingHandCursor);
    help->hide();
    layout->addWidget(help, 0, Qt::AlignCenter);
    layout->addStretch();
    connect(help, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://") + Service::HelpBase() + QStringLiteral("/player/")));
    });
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
    if (hidden) return;
    hidden = true;
    ring->Stop();
    QFrame::hide();
}
