/*
 * Turns a failure code, with its number and text, into a message and fills one reusable overlay
 * from it. Describe is a lookup that touches no widget; Show calls it and sets the icon, the label
 * and which of the buttons built in the constructor are visible. Only the help button is connected
 * here; the others are reached through their accessors.
 */
#include "player/MError.h"

#include "app/Service.h"
#include "player/MCard.h"
#include "widgets/Announce.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {
// A drive's path as the engine gives it (ending in a left-to-right mark) with one more mark before it: in a
// right-to-left sentence a path's leading slash would otherwise stand after it.
QString drive(const QString& path)
{
    return QChar(0x200E) + path;
}
} // namespace

// The meaning of value and text depends on the code: 14 uses text as the path and value as the
// number compared with it, 16 uses only text, and most others put value in the message or ignore
// both. A code without a case of its own ends in default.
MError::Message MError::Describe(int code, int value, const QString& text)
{
    Message m;
    m.yellow = code == 1 || code == 18;
    const QString errHelp = tr("Err Help");
    const QString netHelp = tr("Net Help");
    const QString appDownload = tr("App DL");
    // Gives ../#p1, which climbs out of the help folder that the other paths lie under.
    const QString siteStart = QStringLiteral("../#p%1").arg(1);
    // Sets the Help flag, caption and path together so that they agree. It overwrites buttons, so
    // the other flags must be passed in the same call: Retry gives 4 | 1 = 5.
    auto helped = [&m](int buttons, const QString& caption, const QString& path) {
        m.buttons = buttons | Help;
        m.helpCaption = caption;
        m.helpPath = path;
    };
    switch (code) {
    case 0:
        // The message stays empty with no buttons; Show hides the overlay before it would ask for
        // this one.
        break;
    case 1:
        m.text = tr("App UpNew.");
        helped(0, appDownload, siteStart);
        break;
    case 3:
        m.text = tr("App Net %1.").arg(value);
        helped(0, netHelp, QStringLiteral("errors#net%1").arg(value));
        break;
    case 4:
        m.text = tr("App Aduio %1.").arg(value);
        helped(0, errHelp, QStringLiteral("settings#aud-err"));
        break;
    case 5:
        m.text = tr("App Exam.");
        m.buttons = GoToExam;
        break;
    case 11:
        m.text = tr("File Open %1.").arg(value);
        helped(Retry, errHelp, QStringLiteral("errors#fopen"));
        break;
    case 12:
        m.text = tr("File Read %1.").arg(value);
        helped(Retry, errHelp, QStringLiteral("errors#fread"));
        break;
    case 13:
        m.text = tr("File Write %1.").arg(value);
        helped(Retry, errHelp, QStringLiteral("errors#fwrite"));
        break;
    case 14:
        m.text = tr("File Space %1 < %2.").arg(drive(text)).arg(value);
        helped(Retry, errHelp, QStringLiteral("errors#fspace"));
        break;
    case 15:
        m.text = tr("File Parse.");
        helped(Retry | Redownload, errHelp, QStringLiteral("errors#fparse"));
        break;
    case 16:
        // Nothing the player does can make it fit: the text says where to move the course instead.
        m.text = tr("File Too Large %1.").arg(drive(text));
        helped(0, errHelp, QStringLiteral("errors#fsize"));
        break;
    case 18:
        m.text = tr("Lcn Offline %1.").arg(value);
        // RetryCourse, not Retry: the two flags show different buttons that carry the same
        // caption.
        helped(RetryCourse, netHelp, QStringLiteral("errors#net%1").arg(value));
        break;
    case 252:
        m.text = tr("Crs Inactive.");
        helped(0, errHelp, QStringLiteral("course#inactive"));
        break;
    case 253:
        m.text = tr("Crs Expired.");
        helped(0, errHelp, QStringLiteral("course#expired"));
        break;
    case 550:
        m.text = tr("App UpReq.");
        helped(0, appDownload, siteStart);
        break;
    case 580:
        m.text = tr("DL Unknown.");
        break;
    case 581:
        m.text = tr("DL UpReq.");
        helped(0, appDownload, siteStart);
        break;
    case 582:
        m.text = tr("DL Incomplete.");
        break;
    case 583:
        m.text = tr("DL Expired.");
        m.buttons = Support;
        break;
    case 584:
        m.text = tr("DL Limited.");
        m.buttons = Support;
        break;
    default:
        if (code >= 600) {
            // Negating value keeps a negative one from doubling the hyphen: code 612 with value -5
            // reads 612-5.
            m.text = tr("App Play %1.").arg(QStringLiteral("%1-%2").arg(code).arg(-value));
            m.buttons = Retry | Redownload;
        } else if (!text.isEmpty()) {
            // Below 600 the caller's text is shown unchanged and without buttons. Only when it is
            // empty do the numbers appear: code 42 with value 7 reads 42-7.
            m.text = text;
        } else {
            m.text = tr("Unknown Error %1-%2.").arg(code).arg(value);
        }
    }
    return m;
}

MError::MError(QWidget* parent) : QFrame(parent)
{
    red = QIcon(QStringLiteral(":/img/error.svg")).pixmap(80, 80);
    yellowIcon = QIcon(QStringLiteral(":/img/errory.svg")).pixmap(80, 80);
    auto* card = new MCard(this);
    icon = new QLabel;
    icon->setAlignment(Qt::AlignHCenter);
    card->Add(icon);
    label = card->AddText();
    // Messages can hold a whole path, so the label has to wrap.
    label->setWordWrap(true);

    foot = new QWidget;
    foot->setObjectName(QStringLiteral("Foot"));
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(5, 0, 5, 0);
    buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("Btns"));
    buttons->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    redownload = new QPushButton(tr("Redownload"));
    retry = new QPushButton(tr("Retry"));
    // A separate button from retry despite the same caption, so that its click can be handled
    // differently.
    retryCourse = new QPushButton(tr("Retry"));
    goToExam = new QPushButton(tr("Go to Exam"));
    support = new QPushButton(tr("Support"));
    help = new QPushButton;
    for (QPushButton* button : {redownload, retry, retryCourse, goToExam, support, help})
        row->addWidget(button);
    footLayout->addWidget(buttons);
    card->Add(foot);
    // helpPath is read at the click, not here, so this one connection serves whichever failure is
    // showing.
    connect(help, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(Service::HelpUrl(helpPath))); });
    hide();
}

void MError::Show(int code, int value, const QString& text)
{
    if (code == 0) {
        // Code 0 clears the failure. The label, helpPath and yellowShown keep the last failure's
        // values while the overlay is hidden.
        hide();
        return;
    }
    // The player area stays left to right; the message reads in the interface's direction, or a Persian
    // sentence holding a path, a number or a Latin name would come out in the wrong order.
    setLayoutDirection(QGuiApplication::layoutDirection());
    const Message m = Describe(code, value, text);
    yellowShown = m.yellow;
    icon->setPixmap(m.yellow ? yellowIcon : red);
    // Without flags the whole foot goes, so codes such as 580 and 582 leave no empty row below the
    // text.
    foot->setVisible(m.buttons != 0);
    support->setVisible(m.buttons & Support);
    retry->setVisible(m.buttons & Retry);
    redownload->setVisible(m.buttons & Redownload);
    goToExam->setVisible(m.buttons & GoToExam);
    retryCourse->setVisible(m.buttons & RetryCourse);
    // Help follows its caption where the others follow their flags.
    help->setVisible(!m.helpCaption.isEmpty());
    help->setText(m.helpCaption);
    helpPath = m.helpPath;
    label->setText(m.text);
    show();
    raise();
    Announce::Alert(label, m.text);
}
