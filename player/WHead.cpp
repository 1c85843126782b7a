/*
 * Lays out the title bar and swaps its icons and buttons to match the window's state. It changes
 * no window state itself: the buttons are handed out through accessors, and the outcome comes back
 * through SetPinned and SetWindowState. Only the title acts on its own, opening the web site.
 */
#include "player/WHead.h"

#include "BuildProfile.h"
#include "app/Service.h"
#include "widgets/BButton.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

WHead::WHead(QWidget* parent)
    : QWidget(parent), pinIcon(QStringLiteral(":/img/pin.svg")), pinOnIcon(QStringLiteral(":/img/pin_on.svg"))
{
    setObjectName(QStringLiteral("HEAD"));
    setFixedHeight(70);
    // A plain QWidget subclass does not paint its style sheet's background without this.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, "
                       "0, 0, 0.8), stop: 1 rgba(0, 0, 0, 0));}"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // 15 above and 23 below leave 32 of the 70 pixels, the height of the title's icon.
    layout->setContentsMargins(18, 15, 15, 23);

    title = new QPushButton(QIcon(QStringLiteral(":/skin/icon")), QLatin1String(Profile::AppName));
    title->setIconSize(QSize(32, 32));
    title->setFlat(true);
    title->setFocusPolicy(Qt::NoFocus);
    title->setCursor(Qt::PointingHandCursor);
    title->setStyleSheet(
        QStringLiteral("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;"));
    connect(title, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + SiteAddress(Service::HelpBase())));
    });
    layout->addWidget(title);
    layout->addStretch();

    pin = new BButton(QStringLiteral("pin"), tr("Always on Top"), 16, 26, 26, 0);
    minimise = new BButton(QStringLiteral("min"), tr("Minimize"), 16, 26, 26, 0);
    maximise = new BButton(QStringLiteral("max"), tr("Maximize"), 16, 26, 26, 0);
    normalise = new BButton(QStringLiteral("norm"), tr("Normalize"), 16, 26, 26, 0);
    full = new BButton(QStringLiteral("full"), tr("Full Screen"), 16, 26, 26, 0);
    exit = new BButton(QStringLiteral("close"), tr("Exit"), 16, 26, 26, 0);
    normalise->hide();
    for (BButton* button : {pin, minimise, maximise, normalise, full, exit})
        layout->addWidget(button);
}

QString WHead::SiteAddress(const QString& helpBase)
{
    // "a.b.c/en" loses "a." here and then its last three characters, "/en", which leaves "b.c".
    // The suffix is taken to be three characters long, whatever it holds.
    const int dot = helpBase.indexOf(QLatin1Char('.'));
    QString site = helpBase.mid(dot + 1);
    site.chop(3);
    return site;
}

void WHead::SetPinned(bool pinned)
{
    pin->setIcon(pinned ? pinOnIcon : pinIcon);
}

void WHead::SetWindowState(bool maximised, bool fullScreen)
{
    // A window both maximised and full screen keeps only the normalise button of these three; a
    // plain one shows the other two.
    normalise->setVisible(maximised || fullScreen);
    maximise->setVisible(!maximised);
    full->setVisible(!fullScreen);
}
