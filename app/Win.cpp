#include "app/Win.h"

#include "app/Service.h"
#include "app/Shared.h"
#include "app/WinInput.h"
#include "engine/Decoder.h"
#include "library/WSide.h"
#include "platform/Platform.h"
#include "player/MError.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlError>
#include <QWheelEvent>

#include <cmath>

namespace {
Win* instance = nullptr;
// The window is wide, with the side panel beside the player area, above this width.
constexpr int narrowWidth = 650;
constexpr int sideWidth = 350;
constexpr int networkTimeoutMs = 60000;
constexpr int tickMs = 1000;

QSize devicePixels(const QSize& size)
{
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}
} // namespace

Win::Win() : QFrame(nullptr)
{
    instance = this;
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);

    Shared::BuildMetrics();

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    main = new WMain;
    grid->addWidget(main, 0, 0);
    side = new WSide(this);
    applyLayout();
    grip = new QSizeGrip(this);
    grip->setFixedSize(16, 16);

    // The empty window appears at once; the slower parts follow under the wait cursor.
    show();
    setCursor(Qt::WaitCursor);
    QApplication::processEvents();

    Shared::BuildIcons();
    side->Init();
    main->CreateSurface();

    engine = new Decoder;
    qRegisterMetaType<WMedia*>("WMedia*");
    connect(engine, &Decoder::Paint, main, &WMain::Paint, Qt::QueuedConnection);
    connect(engine, &Decoder::Loading, main, &WMain::Loading, Qt::QueuedConnection);
    connect(
        engine, &Decoder::Error, this,
        [this](int code, int value, const QString& text) {
            StopEntry(false, false);
            side->show();
            main->SetPanelVisible(true);
            main->ShowError(code, value, text);
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Started, this, [this](WMedia* entry, int w, int h) { main->Started(entry, w, h); },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Downloading, this, [this](int t) { main->Foot()->SeekBar()->SetPlayable(t); },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Playing, this,
        [this](int seconds, bool) {
            if (seconds < 0) {
                PlayPause(seconds == -1 ? 1 : 0);
                side->show();
                main->SetPanelVisible(true);
                return;
            }
            position = seconds;
            main->Foot()->SetPosition(seconds);
        },
        Qt::QueuedConnection);

    const QSize view = devicePixels(main->size());
    engine->SetViewSize(view.width(), view.height());
    main->installEventFilter(this);

    WHead* head = main->Head();
    connect(head->Pin(), &QPushButton::clicked, this, [this] { SetOnTop(!onTop); });
    connect(head->Normalise(), &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowNoState); });
    connect(head->FullScreen(), &QPushButton::clicked, this,
            [this] { setWindowState(Qt::WindowFullScreen); });
    connect(head->Minimise(), &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowMinimized); });
    connect(head->Maximise(), &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowMaximized); });
    connect(head->Exit(), &QPushButton::clicked, this, [this] { QWidget::close(); });
    WFoot* foot = main->Foot();
    connect(foot->PlayButton(), &QPushButton::clicked, this, [this] { PlayPause(-1); });
    connect(foot->SeekBar(), &QSlider::valueChanged, this, [this](int seconds) { engine->Seek(seconds, 0); });
    connect(foot->Gain()->Slider(), &QSlider::valueChanged, this, &Win::VolumeChanged);
    connect(foot->Rate()->Slider(), &QSlider::valueChanged, this, &Win::Rate);
    connect(foot->SideButton(), &QPushButton::clicked, this, &Win::ToggleSide);
    connect(main->Toggle(), &QPushButton::clicked, this, &Win::ToggleSide);

    // The controls are connected first so the stored values take the same road as the user's.
    Settings& settings = Settings::get();
    foot->Gain()->Slider()->setValue(settings.pgain);
    foot->Rate()->Slider()->setValue(settings.prate);
    // A stored value equal to the slider's start fires no change; the engine must hear it anyway.
    engine->SetGain(settings.pgain / 100.0);
    engine->SetRate((settings.prate + 5) / 10.0);

    network.setTransferTimeout(networkTimeoutMs);
    network.setAutoDeleteReplies(true);
    checkVersion();

    Platform& platform = Platform::instance();
    connect(&platform, &Platform::MediaKey, this, [this](int mode) {
        if (PlayPause(mode)) activateWindow();
    });
    connect(&platform, &Platform::Raise, this, [this] {
        showNormal();
        activateWindow();
    });
    platform.RegisterMediaKey();

    startTimer(tickMs, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);
}

Win::~Win()
{
    if (instance == this) instance = nullptr;
    delete engine;
}

Win* Win::Instance()
{
    return instance;
}

bool Win::DbError(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError) return false;
    auto* dialog = new WDialog(instance);
    dialog->Button(tr("Reset APP"), [] { Database::Reset(); });
    dialog->Message(QStringLiteral("<div>") + tr("DB %1 Error.").arg(int(error.type())) +
                        QStringLiteral("</div></div>") + error.text() + QStringLiteral("</div>"),
                    true);
    return true;
}

void Win::applyLayout()
{
    const bool isNarrow = width() <= narrowWidth;
    if (layoutApplied && isNarrow == narrow) return;
    layoutApplied = true;
    narrow = isNarrow;
    grid->removeWidget(side);
    if (narrow) {
        side->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(side, 1, 0);
    } else {
        side->setMaximumWidth(sideWidth);
        grid->addWidget(side, 0, 1);
    }
    main->SetNarrow(narrow);
}

void Win::ToggleSide()
{
    side->setVisible(side->isHidden());
    main->SetPanelVisible(!side->isHidden());
}

void Win::SetOnTop(bool on)
{
    onTop = on;
    Platform::instance().SetOnTop(this, on);
    main->Head()->SetPinned(on);
}

bool Win::PlayPause(int mode)
{
    main->Activity(true);
    playing = engine->SetPlaying(mode);
    main->Foot()->ShowPlaying(playing);
    // A video keeps screen and system awake, an audio lesson only the system; a pause releases both.
    Platform::Awake awake = Platform::Awake::None;
    if (playing && mediaEntry) awake = mediaIsAudio ? Platform::Awake::System : Platform::Awake::Display;
    Platform::instance().KeepAwake(awake);
    Platform::instance().SetPlaybackStatus(playing);
    return playing;
}

void Win::Rate(int step)
{
    Settings& settings = Settings::get();
    settings.prate = step;
    engine->SetRate((step + 5) / 10.0);
    main->Foot()->Rate()->SetLabel(QString::asprintf("%01.1fx", (step + 5) / 10.0));
    if (!settings.pratea && step > 5) {
        auto* dialog = new WDialog(this);
        dialog->Button(tr("Understand"), [] {
            Settings& s = Settings::get();
            s.pratea = true;
            s.SaveInt(QStringLiteral("pratea"), 1);
        });
        dialog->Message(tr("Rate Computation."), true);
    }
}

void Win::VolumeChanged(int percent)
{
    Settings::get().pgain = percent;
    engine->SetGain(percent / 100.0);
}

void Win::StopEntry(bool, bool closing)
{
    PlayPause(0);
    engine->Stop(closing);
}

bool Win::ExamActive()
{
    // No exam page exists yet, so no attempt can be running.
    return false;
}

void Win::checkVersion()
{
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(Service::VersionAddress())));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError) return;
        const int notice = Service::VersionNotice(reply->readAll());
        if (notice == 0) return;
        main->ShowError(notice);
        if (notice == 550) {
            side->hide();
            main->SetPanelVisible(false);
        }
    });
}

void Win::closeWindow()
{
    if (ExamActive()) return;
    hide();
    QApplication::processEvents();
    StopEntry(false, true);
    Settings& settings = Settings::get();
    settings.SaveInt(QStringLiteral("prate"), settings.prate);
    settings.SaveInt(QStringLiteral("pgain"), settings.pgain);
    QApplication::quit();
}

void Win::reportState()
{
    const bool full = windowState() & Qt::WindowFullScreen;
    main->Head()->SetWindowState(windowState() & Qt::WindowMaximized, full);
    main->SetFullScreen(full);
    main->Activity(true);
}

void Win::keyPress(QKeyEvent* event)
{
    main->Activity(true);
    using WinInput::Action;
    const Action action = WinInput::ForKey(event->key());
    WFoot* foot = main->Foot();
    switch (action) {
    case Action::TogglePlay:
        PlayPause(-1);
        break;
    case Action::RateDown:
        foot->Rate()->Step(-1, true);
        break;
    case Action::RateUp:
        foot->Rate()->Step(1, true);
        break;
    case Action::Escape:
        if (windowState() & Qt::WindowFullScreen) setWindowState(Qt::WindowNoState);
        break;
    case Action::ToggleFullScreen:
        setWindowState(windowState() & Qt::WindowFullScreen ? Qt::WindowNoState : Qt::WindowFullScreen);
        break;
    case Action::SeekBack:
    case Action::SeekForward: {
        const auto [target, flag] = WinInput::SeekFor(action, position);
        engine->Seek(target, flag);
        break;
    }
    case Action::VolumeUp:
        foot->Gain()->Step(1, true);
        break;
    case Action::VolumeDown:
        foot->Gain()->Step(-1, true);
        break;
    case Action::None:
        break;
    }
}

bool Win::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Timer:
        setAttribute(Qt::WA_Mapped);
        if (playing) main->Activity(false);
        return true;
    case QEvent::KeyPress:
        keyPress(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            const auto action =
                button == Qt::BackButton ? WinInput::Action::SeekBack : WinInput::Action::SeekForward;
            const auto [target, flag] = WinInput::SeekFor(action, position);
            engine->Seek(target, flag);
        }
        break;
    }
    case QEvent::Resize:
        grip->move(width() - grip->width(), height() - grip->height());
        applyLayout();
        break;
    case QEvent::Close:
        event->ignore();
        closeWindow();
        return true;
    case QEvent::WindowActivate:
        if (Settings::get().ppause) PlayPause(1);
        break;
    case QEvent::WindowDeactivate:
        if (Settings::get().ppause) PlayPause(0);
        break;
    case QEvent::WindowStateChange:
        reportState();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool Win::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != main) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        dragging = false;
        if (mouse->button() == Qt::LeftButton && !(windowState() & Qt::WindowFullScreen)) {
            dragging = true;
            dragPoint = mouse->globalPos();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging = false;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            setWindowState(windowState() & Qt::WindowFullScreen ? Qt::WindowNoState : Qt::WindowFullScreen);
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) PlayPause(-1);
        return true;
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPos();
            move(pos() + now - dragPoint);
            dragPoint = now;
        }
        return true;
    case QEvent::Wheel:
        main->Foot()->Gain()->Step(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 1 : -1, true);
        return true;
    case QEvent::HoverMove:
        main->Activity(true);
        return true;
    case QEvent::Resize: {
        const QSize view = devicePixels(static_cast<QResizeEvent*>(event)->size());
        engine->SetViewSize(view.width(), view.height());
        return false;
    }
    default:
        return false;
    }
}

bool Win::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // The play/pause key reaches us through the platform layer's media-key signal on this system.
    return QFrame::nativeEvent(eventType, message, result);
}
