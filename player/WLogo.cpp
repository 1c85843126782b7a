/*
 * Stacks the program's picture, name and version in the middle of a black page, all of it in the
 * constructor.
 */
#include "player/WLogo.h"

#include "BuildProfile.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

WLogo::WLogo(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #000"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches here and at the end share the spare height, which keeps the group in the
    // middle.
    layout->addStretch();
    auto* logo = new QLabel;
    logo->setPixmap(QIcon(QStringLiteral(":/skin/logo")).pixmap(110, 110));
    auto* name = new QLabel(QLatin1String(Profile::AppName));
    name->setFixedHeight(32);
    name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight:bold; height: 5px"));
    auto* version = new QLabel(QStringLiteral("Version ") + QLatin1String(Profile::AppVersion));
    version->setStyleSheet(QStringLiteral("font-size: 15px"));
    layout->addWidget(logo);
    layout->addSpacing(10);
    layout->addWidget(name);
    layout->addWidget(version);
    // The layout gives each label the full width, so the centring has to happen inside the label.
    for (QLabel* label : {logo, name, version})
        label->setAlignment(Qt::AlignCenter);
    layout->addStretch();
}
