/*
 * Builds the player's frameless window and ties the playback engine, course opening, upload queue
 * and side panel together. User input comes in through control signals, event and eventFilter and
 * ends in a few entry points such as PlayPause, OpenEntry and StopEntry; the engine answers with
 * queued signals that carry a run number. The handlers share courseOpen, place, current and
 * hasCurrent: Course claims a place, courseOpened completes it, and OpenEntry stops the previous
 * entry before it starts the next. Closing goes through closeWindow, which stops and stores
 * everything before the application quits.
 */
#include "app/Win.h"

#include "BuildProfile.h"
#include "app/Access.h"
#include "app/CourseProgress.h"
#include "app/FileDeletions.h"
#include "app/PlaybackControl.h"
#include "app/Service.h"
#include "app/Shared.h"
#include "app/UploadQueue.h"
#include "app/VersionCheck.h"
#include "app/WinInput.h"
#include "downloads/DownloadQueue.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "exam/ExamGate.h"
#include "exam/MExam.h"
#include "library/CourseDocument.h"
#include "library/RowInput.h"
#include "library/SCourse.h"
#include "library/WSide.h"
#include "platform/Platform.h"
#include "platform/WindowOnTop.h"
#include "player/MEnd.h"
#include "player/MError.h"
#include "player/MLoad.h"
#include "player/MSubtitles.h"
#include "player/SubtitleTrack.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"
#include "store/Database.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "store/StoreErrors.h"
#include "store/UserRecords.h"
#include "text/MText.h"
#include "widgets/BButton.h"
#include "widgets/FocusRing.h"
#include "widgets/WDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlError>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
// Set by the constructor and cleared by the destructor. Instance returns it, and DbError uses it
// as the dialog's parent, so both have to cope with null outside the window's life.
Win* instance = nullptr;

// The order of the tests matters: a QRadioButton is also a QAbstractButton, so it has to be asked
// for first or an option would count as a plain button. A null widget fails each cast and ends as
// Other.
WinInput::Focus focusKind(QWidget* widget)
{
    using WinInput::Focus;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return Focus::TextEntry;
    if (qobject_cast<QRadioButton*>(widget)) return Focus::Option;
    if (qobject_cast<QAbstractButton*>(widget)) return Focus::Button;
    return Focus::Other;
}
// The database error on screen: the failures that follow it (a stop stores a position and a report, each
// failing the same way) add nothing the user can act on, so they do not stack more dialogs over it.
QPointer<WDialog> databaseDialog;

// The local files a drag carries; anything else (text, web addresses) is not a course package.
QStringList droppedFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
// The window is wide, with the side panel beside the player area, above this width.
constexpr int narrowWidth = 650;
constexpr int networkTimeoutMs = 60000;
constexpr int tickMs = 1000;

// Converts a logical size to physical pixels with the primary screen's ratio, rounding each side:
// 900 x 600 at 1.5 gives 1350 x 900. With no screen the ratio is 1.
QSize devicePixels(const QSize& size)
{
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}
} // namespace

// Works in stages that lean on each other: the engine and helpers, the layout, the signal
// connections, the stored settings that travel over those connections, then the first network
// requests, and show() near the end.
Win::Win() : QFrame(nullptr)
{
    instance = this;
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::FramelessWindowHint);
    // What the window list and screen readers call the window.
    setWindowTitle(QLatin1String(Profile::AppName));
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);
    // Course package files can be dropped anywhere on the window.
    setAcceptDrops(true);
    setCursor(Qt::WaitCursor);

    Shared::BuildMetrics();
    Shared::BuildIcons();

    // Everything window events reach exists before the window is shown: a key, a click or an activation
    // that arrives at once finds the engine there.
    engine = new Decoder;
    opening = new CourseOpening(network, this);
    uploads = new UploadQueue(network, this);
    version = new VersionCheck(network, this);

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    main = new WMain;
    grid->addWidget(main, 0, 0);
    side = new WSide(this);
    side->Init();
    // The side panel's download queue is shared: playback and file deletion get the same object
    // that the AddDownload handler adds to.
    DownloadQueue* downloads = side->Downloads()->Queue();
    playback = new PlaybackControl(*engine, downloads, this);
    deletions = new FileDeletions(*engine, downloads, this);
    applyLayout();
    grip = new QSizeGrip(this);
    grip->setFixedSize(16, 16);
    main->CreateSurface();

    connectEngine();
    connectOpening();
    connect(&StoreErrors::instance(), &StoreErrors::Failed, this,
            [](const QSqlError& error) { DbError(error); });
    connect(side, &WSide::OpenCourse, this, &Win::Course);
    connect(side, &WSide::ContinueCourse, this, [this](const QByteArray& lid, const QByteArray& cid) {
        Course(lid, cid);
        // Set after the call, because Course does nothing while another course is open or opening;
        // the comparison then fails unless that one is the course asked for. courseOpened takes
        // the flag and goes on to the lesson.
        continuing = courseOpen && place.cid == cid;
    });
    connect(side, &WSide::ContinueLesson, this, &Win::ContinueLesson);
    connect(side, &WSide::CloseCourse, this, &Win::CloseCourse);
    connect(side, &WSide::EntryClicked, this, [this](const CourseEntry& entry) { OpenEntry(entry); });
    connect(side, &WSide::DeleteFiles, this, [this](const CourseEntry& entry) { DeleteMediaFiles(entry); });
    connect(side, &WSide::LogoView, main, &WMain::ShowIdle);
    connect(side, &WSide::AddDownload, this, [this](const CourseEntry& entry, int variant) {
        if (!courseOpen || entry.id.isEmpty()) return;
        side->Downloads()->Queue()->Add(
            {0, place.lid, place.cid, entry.id, variant, entry.sizes[variant], entry.title});
    });
    connect(side->SettingsPage(), &SSettings::AmplifyChanged, this,
            [this](int aamp) { engine->SetAmplify(aamp); });
    connect(side->SettingsPage(), &SSettings::CacheChanged, this,
            [this](int pcache) { engine->SetCache(pcache); });
    // The playing lesson's file grows as it streams: its row's share follows, once a second, until whole.
    storedLook.setInterval(1000);
    connect(&storedLook, &QTimer::timeout, this, [this] {
        SCourse* page = side->Contents();
        // current keeps the last entry after hasCurrent is cleared, so a late tick still refreshes
        // the right row once before the timer stops. Refreshing first also means the tick that
        // finds the file whole has already updated the row.
        page->Restat(current.id);
        if (!hasCurrent || page->StoredOf(current.id).kind == StoredState::Whole) storedLook.stop();
    });
    main->installEventFilter(this);
    // Keys reach a focused control before the window: eventFilter decides which of them the window keeps.
    qApp->installEventFilter(this);
    focusRing = new FocusRing(this);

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
    connect(foot->SeekBar(), &WSlider::Changed, this, [this](int seconds) { engine->Seek(seconds, 0); });
    connect(foot->Gain()->Slider(), &QSlider::valueChanged, this, &Win::VolumeChanged);
    connect(foot->Rate()->Slider(), &QSlider::valueChanged, this, &Win::Rate);
    connect(foot->SideButton(), &QPushButton::clicked, this, &Win::ToggleSide);
    connect(foot, &WFoot::SubtitlesChosen, this, [this](const QString& language) {
        // An empty language means subtitles off. The kept language is stored along with the off
        // state instead of being lost.
        const SubtitleRules::Choice kept = MetaStore::Subtitles(place.cid);
        chooseSubtitles(language.isEmpty() ? SubtitleRules::Choice{kept.language, false}
                                           : SubtitleRules::Choice{language, true});
    });
    connect(main->Toggle(), &QPushButton::clicked, this, &Win::ToggleSide);
    connectExam();

    // The controls are connected first so the stored values take the same road as the user's.
    Settings& settings = Settings::get();
    foot->Gain()->Slider()->setValue(settings.pgain);
    foot->Rate()->Slider()->setValue(settings.prate);
    // A stored value equal to the slider's start fires no change; the engine must hear it anyway.
    engine->SetGain(settings.pgain / 100.0);
    engine->SetRate(WRate::FactorFor(settings.prate));

    connectErrorActions();

    // Both settings apply to requests made from here on, so they come before Resend and the
    // version check. With automatic deletion a reply goes away once its finished handlers have
    // run, and no pointer to it may be kept beyond that.
    network.setTransferTimeout(networkTimeoutMs);
    network.setAutoDeleteReplies(true);
    Resend();
    connect(version, &VersionCheck::Notice, this, [this](int notice) {
        if (notice == 0) return;
        main->ShowError(notice);
        // An unsupported version also closes the side panel; the notice of a newer version leaves
        // it as it is.
        if (notice == 550) {
            side->hide();
            main->SetPanelVisible(false);
        }
    });
    version->Start();

    Platform& platform = Platform::instance();
    connect(&platform, &Platform::MediaKey, this, [this](int mode) {
        // The window comes forward when the key has started playback; a key that pauses leaves it
        // where it is.
        if (PlayPause(mode)) activateWindow();
    });
    connect(&platform, &Platform::Raise, this, [this] {
        showNormal();
        activateWindow();
    });
    platform.RegisterMediaKey();

    // This tick arrives in event() as QEvent::Timer. It is separate from storedLook, which is a
    // timer object with its own handler.
    startTimer(tickMs, Qt::CoarseTimer);
    show();
    // Read after show(), when the layout has given the player area its size. Later changes reach
    // the engine through the Resize case of eventFilter.
    const QSize view = devicePixels(main->size());
    engine->SetViewSize(view.width(), view.height());
    setCursor(Qt::ArrowCursor);
}

// The engine's signals are connected as queued, so a handler runs when the window's event loop
// gets to it, and by then another entry may have been opened. That is why each handler compares
// the run number before it touches the view; a number of 0 never matches.
void Win::connectEngine()
{
    // Every signal names its run; one of a run the window has left is about an entry no longer open.
    const auto mine = [this](const RunId& id) { return id.number != 0 && id.number == playback->Run(); };
    connect(
        engine, &Decoder::Paint, this,
        [this, mine](const RunId& id, AVFrame* frame) {
            // The receiver owns the picture: the surface frees what it draws, and one of a left run is
            // freed without being drawn.
            if (mine(id))
                main->Paint(frame);
            else
                av_frame_free(&frame);
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Loading, this,
        [this, mine](const RunId& id, double progress, const QString& text) {
            if (mine(id)) main->Loading(progress, text);
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Error, this,
        [this, mine](const RunId& id, int code, int value, const QString& text) {
            if (!mine(id)) return;
            // The stop comes first because it puts the course picture back in the player area; the
            // error has to be shown after that.
            StopEntry(false, false);
            side->show();
            main->SetPanelVisible(true);
            main->ShowError(code, value, text);
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Started, this,
        [this, mine](const RunId& id, int w, int h) {
            if (!mine(id)) return;
            main->Started(playback->Entry(), w, h);
            // The seek bar starts from the extent known so far; the Downloading signals then move
            // it on.
            main->Foot()->SeekBar()->SetPlayable(playback->PlayableExtent());
            showSubtitles();
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Downloading, this,
        [this, mine](const RunId& id, int t) {
            if (!mine(id)) return;
            playback->Playable(t);
            main->Foot()->SeekBar()->SetPlayable(t);
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Playing, this,
        [this, mine](const RunId& id, int seconds, bool seeked) {
            if (!mine(id)) return;
            // Negative seconds are codes, not positions: -2 runs lessonEnded and then pauses, -1
            // sets playing, and any other negative value pauses. They return before Position is
            // called, so no code is ever taken for a place in the lesson. PlayPause hides the end
            // panel if the engine reports playing, so the pause after lessonEnded leaves that
            // panel up.
            if (seconds == -2) lessonEnded();
            if (seconds < 0) {
                PlayPause(seconds == -1 ? 1 : 0);
                side->show();
                main->SetPanelVisible(true);
                return;
            }
            playback->Position(seconds, seeked);
            main->Foot()->SetPosition(seconds);
            // Without pictures the sound's seconds move the cues.
            if (playback->Entry().audio) main->Subtitles()->SetPosition(qint64(seconds) * 1000);
        },
        Qt::QueuedConnection);
}

// Missing, Failed and Refused all go through returnToIdle first. It undoes what Course set up
// while waiting; without it courseOpen would stay true and Course would ignore the next request.
void Win::connectOpening()
{
    // A lesson started before its subtitle file arrived shows it once it is there.
    connect(opening, &CourseOpening::PictureStored, this, [this](const QString& name) {
        if (!hasCurrent || Run() == 0) return;
        for (const auto& subtitle : lessonSubtitles())
            if (subtitle.second == name) return showSubtitles();
    });
    connect(opening, &CourseOpening::Missing, this, [this] {
        returnToIdle();
        side->ShowCourses();
    });
    connect(opening, &CourseOpening::Failed, this, [this](int status) {
        returnToIdle();
        // 0: the store could not read the row and has said so already.
        if (status != 0) main->ShowError(status);
    });
    connect(opening, &CourseOpening::Refused, this, [this](const QString& path) {
        returnToIdle();
        auto* dialog = new WDialog(this);
        dialog->Message(tr("Course Folder Relative %1.").arg(path.toHtmlEscaped()), true);
    });
    connect(opening, &CourseOpening::Opened, this, &Win::courseOpened);
    connect(opening, &CourseOpening::PictureReady, this, [this] { main->CoursePictureArrived(); });
}

Win::~Win()
{
    // Cleared only if it still points here, so the registration of another window would survive.
    if (instance == this) instance = nullptr;
    // Answers still out must not reach a window that is half taken apart.
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
        disconnect(reply, nullptr, this, nullptr);
    // The engine was created without a parent, so Qt's ownership does not reach it and it is
    // deleted by hand.
    delete engine;
}

Win* Win::Instance()
{
    return instance;
}

// Answers whether there was an error, and does so also while the dialog is already up, so a caller
// can stop on true either way. databaseDialog is a QPointer: it turns null when the dialog is
// destroyed, and the next error is shown again.
bool Win::DbError(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError) return false;
    if (databaseDialog) return true;
    auto* dialog = new WDialog(instance);
    databaseDialog = dialog;
    dialog->Button(tr("Reset APP"), [] { Database::Reset(); });
    dialog->Message(QStringLiteral("<div>") + tr("DB %1 Error.").arg(int(error.type())) +
                        QStringLiteral("</div></div>") + error.text() + QStringLiteral("</div>"),
                    true);
    return true;
}

// Runs on each resize but moves the side panel only when the limit is crossed: 650 pixels is
// narrow, 651 is wide. layoutApplied lets the first call through whatever narrow holds then.
void Win::applyLayout()
{
    const bool isNarrow = width() <= narrowWidth;
    if (layoutApplied && isNarrow == narrow) return;
    layoutApplied = true;
    narrow = isNarrow;
    // Takes the panel out of its old cell before it gets a new one. It stays a child of the
    // window; on the first call it is in no cell yet and this does nothing.
    grid->removeWidget(side);
    if (narrow) {
        // Lifts the width limit of the wide layout, which would otherwise keep the panel from
        // filling the row below the player.
        side->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(side, 1, 0);
    } else {
        side->setMaximumWidth(WSide::panelWidth);
        grid->addWidget(side, 0, 1);
    }
    main->SetNarrow(narrow);
}

void Win::ToggleSide()
{
    // isHidden asks about the panel's own state. isVisible would also be false whenever the window
    // itself is not shown, and the panel would then be switched the wrong way.
    side->setVisible(side->isHidden());
    main->SetPanelVisible(!side->isHidden());
}

void Win::SetOnTop(bool on)
{
    onTop = on;
    WindowOnTop::Set(this, on);
    main->Head()->SetPinned(on);
}

// Gives pairs of language and file name: the entry's own list combined with files in the course's
// pictures folder whose names begin with the lesson's identifier in hex and a dot. An empty
// identifier lists nothing, since the filter would shrink to ".*", which names no lesson.
QVector<QPair<QString, QString>> Win::lessonSubtitles() const
{
    const CourseEntry& entry = playback->Entry();
    const QString hex = CourseDocument::idText(entry.id);
    // One listing of the folder, with a filter: the lesson's own files only.
    const QStringList names = hex.isEmpty() ? QStringList()
                                            : QDir(CourseDocument::picturesFolder(place.folder))
                                                  .entryList({hex + QStringLiteral(".*")}, QDir::Files);
    return SubtitleRules::WithDropped(entry.subtitles, hex, names);
}

// Reads the folder and the stored choice anew on each call, so a caller changes one of them and
// calls this to bring the menu and the track up to date.
void Win::showSubtitles()
{
    const QVector<QPair<QString, QString>> subtitles = lessonSubtitles();
    const QStringList languages = SubtitleRules::Languages(subtitles);
    const QString shown = SubtitleRules::Shown(languages, MetaStore::Subtitles(place.cid));
    main->Foot()->SetSubtitles(languages, shown);
    QString path;
    // The loop runs to its end, so of two files with the shown language the later one is used.
    // With no match the path stays empty, and the previous track is still replaced.
    for (const auto& subtitle : subtitles)
        if (subtitle.first == shown)
            path = CourseDocument::pictureInFolder(CourseDocument::picturesFolder(place.folder),
                                                   subtitle.second);
    main->Subtitles()->SetTrack(SubtitleTrack::ReadFile(path));
}

// Checks a dropped file, copies it into the course's pictures folder under the lesson's identifier
// and language, and switches to it. Each refusal returns before the old copy or the stored choice
// is touched.
void Win::attachSubtitles(const QString& file)
{
    const QString hex = CourseDocument::idText(playback->Entry().id);
    const QString pictures = CourseDocument::picturesFolder(place.folder);
    const QString language = SubtitleRules::DroppedLanguage(
        QFileInfo(file).fileName(), SubtitleRules::InterfaceLanguage(Settings::get().plang));
    const QString kept =
        CourseDocument::pictureInFolder(pictures, SubtitleRules::KeptName(hex, language, file));
    const auto refuse = [this] {
        auto* dialog = new WDialog(this);
        dialog->Button(QCoreApplication::translate("WDialog", "Close"));
        dialog->Message(tr("Subtitle File Refused."), true);
    };
    // Read once, checked, then written: a file that reads as no subtitles replaces nothing.
    QFile source(file);
    // Asks for one byte more than the limit: a file that is too large shows itself by its size
    // below without being read whole. A file that cannot be opened gives an empty array.
    const QByteArray bytes =
        source.open(QIODevice::ReadOnly) ? source.read(SubtitleTrack::largestBytes + 1) : QByteArray();
    // mkpath stands last in the chain, so the folder is created only for a file that has passed
    // the other checks.
    if (hex.isEmpty() || kept.isEmpty() || bytes.size() > SubtitleTrack::largestBytes ||
        !SubtitleTrack::IsUtf8(bytes) || SubtitleTrack::Read(bytes).IsEmpty() || !QDir().mkpath(pictures)) {
        refuse();
        return;
    }
    // Written whole under a temporary name and renamed over the kept one, which stays until the new one is
    // complete.
    QSaveFile copy(kept);
    // If opening, writing or committing fails, nothing has been renamed, and QSaveFile discards
    // its temporary file when it goes out of scope.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        refuse();
        return;
    }
    // The same language dropped before in the other format would stand beside it and might be found first.
    const QString other =
        QFileInfo(kept).suffix() == QLatin1String("srt") ? QStringLiteral("vtt") : QStringLiteral("srt");
    // Relies on the kept name ending in a three-letter suffix: "x.en.srt" loses "srt" and becomes
    // "x.en.vtt". If there is no such file, remove returns false and nothing else happens.
    QFile::remove(kept.left(kept.size() - 3) + other);
    chooseSubtitles({language, true});
}

void Win::chooseSubtitles(const SubtitleRules::Choice& choice)
{
    // Stored before showing, because showSubtitles reads the choice back from the store. The foot
    // menu, the key and a dropped file all come through here and so end in the same state.
    MetaStore::SetSubtitles(place.cid, choice);
    showSubtitles();
}

void Win::lessonEnded()
{
    if (!playback->HasEntry()) return;
    playback->Ended();
    side->Contents()->Finished(playback->Entry().id);
    // Kept in a member because the Next button opens it later. It is empty when no lesson follows,
    // and the end panel is told so.
    nextLesson = ExamGate::nextLesson(playback->Entry(), side->Contents()->Contents(), userRecord);
    main->ShowEnd(nextLesson.has_value());
}

// A mode of 1 plays, 0 pauses and -1 switches over. The engine's answer, not the request, decides
// what playing becomes, and the foot bar, the keep-awake state and the desktop's playback status
// all follow it. Calling the engine directly would leave them out of step.
bool Win::PlayPause(int mode)
{
    main->Activity(true);
    playing = engine->SetPlaying(mode);
    if (playing) main->End()->hide();
    main->Foot()->ShowPlaying(playing);
    Platform::instance().KeepAwake(playback->AwakeWhile(playing));
    Platform::instance().SetPlaybackStatus(playing);
    return playing;
}

// The step is the slider's position, not a speed; WRate turns it into the engine's factor and the
// label. The new value stays in memory here, and closeWindow writes it to the store.
void Win::Rate(int step)
{
    Settings& settings = Settings::get();
    settings.prate = step;
    engine->SetRate(WRate::FactorFor(step));
    main->Foot()->Rate()->SetLabel(WRate::LabelFor(step));
    // A step above 5 brings up a notice until it has been confirmed once. pratea is set and stored
    // in the button's handler alone, so without that press the next change above 5 asks again.
    if (!settings.pratea && step > 5) {
        auto* dialog = new WDialog(this);
        dialog->Button(tr("Understand"), [] {
            Settings& s = Settings::get();
            s.pratea = true;
            s.Store(QStringLiteral("pratea"));
        });
        dialog->Message(tr("Rate Computation."), true);
    }
}

void Win::VolumeChanged(int percent)
{
    Settings::get().pgain = percent;
    // The slider counts in percent and the engine takes a factor: 50 becomes 0.5. As with the
    // rate, the value is stored when the window closes.
    engine->SetGain(percent / 100.0);
}

// Callers take 0 to mean that no run is open.
int Win::Run() const
{
    return playback->Run();
}

int Win::Position() const
{
    return playback->CurrentPosition();
}

// Ends whatever is open, and is also called when nothing is. keepView leaves the player area alone
// for a caller that replaces it itself, as CloseCourse does. closing says the application is
// quitting, which is passed on to the playback control and holds the report back in the queue.
void Win::StopEntry(bool keepView, bool closing)
{
    PlayPause(0);
    if (!keepView) main->ShowCoursePicture();
    if (hasCurrent) {
        side->Contents()->Select(QByteArray());
        // The file may have grown since the row was last refreshed, and the timer that kept it
        // current stops just below.
        side->Contents()->Restat(current.id);
    }
    storedLook.stop();
    // Noted before hasCurrent is cleared, because the place where the lesson was left is recorded
    // further down, after the stop.
    const bool lesson = hasCurrent && current.kind == CourseEntry::Media;
    hasCurrent = false;
    // The engine stops also when no media entry is open: closing must end its thread in any case.
    const QByteArray report = playback->Stop(closing);
    // After the stop, which keeps what was watched.
    if (lesson) recordLeftOff(current);
    main->Foot()->SetPosition(0);
    // While quitting the report is only stored: the next start sends it.
    if (!report.isEmpty()) Upload(-1, report, closing);
}

// k is -1 for a viewing report and -2 for an exam result, as Envelope expects. The package and
// course come from place at the moment of the call, so a record has to be handed over before
// Course puts another place there.
void Win::Upload(int k, const QByteArray& body, bool queueOnly)
{
    uploads->Upload(k, body, queueOnly, place.lid, place.cid);
}

void Win::Resend()
{
    uploads->Resend();
}

// The callback receives an error and a wait. Its context is the window unless the caller names
// another object, as connectExam does with the exam page.
void Win::Request(const QByteArray& examId, const std::function<void(int, int)>& callback,
                  const QObject* context)
{
    uploads->Request(place.lid, examId, callback, context ? context : this);
}

// Does more than answer: when an exam is running it also tells the user so in a dialog. It
// therefore belongs where a true answer refuses something the user asked for, such as closing the
// window, closing the course or opening another entry.
bool Win::ExamActive()
{
    if (!main->Exam()->Running()) return false;
    auto* dialog = new WDialog(this);
    dialog->Button(QCoreApplication::translate("WDialog", "Close"));
    dialog->Message(tr("Exam Active."), true);
    return true;
}

void Win::connectExam()
{
    MExam* page = main->Exam();
    connect(page, &MExam::StartRequested, this, [this, page](const QByteArray& examId) {
        // The identifier is captured by value because the answer comes later, after the signal's
        // argument is gone. It goes back to the page with the answer, so the page can tell which
        // exam is meant.
        Request(
            examId, [page, examId](int error, int wait) { page->Answered(examId, error, wait); }, page);
    });
    connect(page, &MExam::Finished, this, &Win::ExamResult);
}

// The result is uploaded whether or not the exam was passed. A failed attempt leaves the user
// record alone, and a pass that changes nothing in it is not stored again.
void Win::ExamResult(const CourseEntry& exam, const QByteArray& record, bool passed)
{
    Upload(-2, record, false);
    if (!passed) return;
    const QJsonObject updated = ExamGate::withPass(userRecord, exam);
    if (updated != userRecord) SetUserRecord(updated);
}

// A running exam refuses the closing before anything has changed. Otherwise the window disappears
// first, then the opening is cancelled and the entry stopped, so that the last report and position
// are stored before the event loop is told to end.
void Win::closeWindow()
{
    if (ExamActive()) return;
    hide();
    opening->Cancel();
    StopEntry(false, true);
    Settings& settings = Settings::get();
    // The sliders change these two in memory only, so without these writes the next start would
    // not see the last rate and volume.
    settings.Store(QStringLiteral("prate"));
    settings.Store(QStringLiteral("pgain"));
    QApplication::quit();
}

// Runs on the window's state change rather than from the buttons, so the head bar also follows a
// change made by the desktop.
void Win::reportState()
{
    const bool full = windowState() & Qt::WindowFullScreen;
    main->Head()->SetWindowState(windowState() & Qt::WindowMaximized, full);
    main->SetFullScreen(full);
    main->Activity(true);
}

// Handles the window's own key events and those that eventFilter takes away from a focused
// control, so a key has the same effect on both roads.
void Win::keyPress(QKeyEvent* event)
{
    main->Activity(true);
    using WinInput::Action;
    // Ctrl+C and the like belong to the desktop and to fields, not to the player's letter keys.
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int pressed = WinInput::LayoutKey(event->key(), event->nativeScanCode());
    // What a key means depends on whether the text page is visible. A chord becomes None, but the
    // bars have already been shown for it above.
    const Action action =
        chord ? WinInput::Action::None : WinInput::ForKey(pressed, main->Text()->isVisible());
    WFoot* foot = main->Foot();
    // Reads the slider when it is called, after the step or the mute click, so the percentage on
    // screen is the resulting one.
    const auto flashVolume = [this, foot] {
        main->Flash(QString::number(foot->Gain()->Slider()->value()) + QLatin1Char('%'));
    };
    switch (action) {
    case Action::TogglePlay:
        PlayPause(-1);
        break;
    case Action::RateDown:
    case Action::RateUp:
        foot->Rate()->Step(action == Action::RateUp ? 1 : -1, true);
        main->Flash(WRate::LabelFor(foot->Rate()->Slider()->value()));
        break;
    case Action::Escape:
        if (windowState() & Qt::WindowFullScreen) setWindowState(Qt::WindowNoState);
        break;
    case Action::ToggleFullScreen:
        setWindowState(windowState() & Qt::WindowFullScreen ? Qt::WindowNoState : Qt::WindowFullScreen);
        break;
    case Action::SeekBack:
    case Action::SeekForward: {
        const auto [target, flag] = WinInput::SeekFor(action, playback->CurrentPosition());
        engine->Seek(target, flag);
        break;
    }
    case Action::VolumeUp:
    case Action::VolumeDown:
        foot->Gain()->Step(action == Action::VolumeUp ? 1 : -1, true);
        flashVolume();
        break;
    case Action::ToggleMute:
        foot->Gain()->Button()->click();
        flashVolume();
        break;
    case Action::ToggleSubtitles: {
        if (!hasCurrent || Run() == 0) break;
        chooseSubtitles(SubtitleRules::Toggled(SubtitleRules::Languages(lessonSubtitles()),
                                               MetaStore::Subtitles(place.cid),
                                               SubtitleRules::InterfaceLanguage(Settings::get().plang)));
        break;
    }
    case Action::PreviousChapter:
    case Action::NextChapter:
    case Action::JumpToTenth: {
        if (!hasCurrent || Run() == 0) break;
        // A negative target means there is nowhere to go, and the check after the branches then
        // leaves the position alone.
        int target = -1;
        if (action == Action::JumpToTenth) {
            target = WinInput::TenthTarget(WinInput::TenthFor(pressed), current.duration);
        } else {
            // Each chapter carries its start in its second member. The starts are copied and
            // sorted, so ChapterTarget gets them ascending whatever order the entry lists them in:
            // 300, 0, 120 becomes 0, 120, 300.
            QVector<int> starts;
            for (const auto& chapter : current.chapters)
                starts << chapter.second;
            std::sort(starts.begin(), starts.end());
            target =
                WinInput::ChapterTarget(starts, playback->CurrentPosition(), action == Action::NextChapter);
        }
        if (target >= 0) engine->Seek(target, 1);
        break;
    }
    case Action::LineUp:
        main->Text()->ScrollBy(QAbstractSlider::SliderSingleStepSub);
        break;
    case Action::LineDown:
        main->Text()->ScrollBy(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Action::PageUp:
        main->Text()->ScrollBy(QAbstractSlider::SliderPageStepSub);
        break;
    case Action::PageDown:
        main->Text()->ScrollBy(QAbstractSlider::SliderPageStepAdd);
        break;
    case Action::Top:
        main->Text()->ScrollBy(QAbstractSlider::SliderToMinimum);
        break;
    case Action::Bottom:
        main->Text()->ScrollBy(QAbstractSlider::SliderToMaximum);
        break;
    case Action::None:
        break;
    }
}

// A case that returns true ends the handling here, while one that breaks goes on to QFrame::event,
// so Qt still does its own part. Choose deliberately when adding a case: resize, activation and
// state changes need that second step.
bool Win::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Timer:
        setAttribute(Qt::WA_Mapped);
        // While playing, each tick reports a second without user activity; a paused player gets no
        // such report.
        if (playing) main->Activity(false);
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab walk the controls.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            break;
        keyPress(key);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            const auto action =
                button == Qt::BackButton ? WinInput::Action::SeekBack : WinInput::Action::SeekForward;
            const auto [target, flag] = WinInput::SeekFor(action, playback->CurrentPosition());
            engine->Seek(target, flag);
        }
        break;
    }
    case QEvent::Resize:
        // The grip is not part of the grid, so it is placed by hand in the lower right corner: in
        // a window of 900 x 600 the 16 x 16 grip goes to 884, 584.
        grip->move(width() - grip->width(), height() - grip->height());
        applyLayout();
        break;
    case QEvent::Close:
        // Ignored so that Qt does not close the window on its own: closeWindow may refuse because
        // of a running exam, and otherwise it hides the window and quits itself.
        event->ignore();
        closeWindow();
        return true;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A drop follows only if the drag was accepted on entering, so a drag without local files
        // is turned away here already.
        if (!droppedFiles(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = droppedFiles(drop->mimeData());
        if (files.isEmpty()) return true;
        drop->acceptProposedAction();
        // A subtitle file goes to the lesson that plays; anything else is a course package.
        if (files.size() == 1 && SubtitleRules::IsSubtitleFile(files.first()) && hasCurrent && Run() != 0 &&
            current.kind == CourseEntry::Media)
            attachSubtitles(files.first());
        else
            AddFiles(files);
        return true;
    }
    // With ppause set, playback follows the window's activation: losing it pauses and gaining it
    // plays. Both cases still go on to Qt's own handling.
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

// Serves two installations. On the application it sees key presses for a focused control before
// the control does; on the player area it handles mouse, wheel, hover and resize. Returning true
// keeps the event from its target.
bool Win::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only where the key starts: it travels on to the parents, which see it again.
        if (widget->window() == this && widget->hasFocus()) {
            // Any key shows the bars, Tab among them: a keyboard user must be able to reach the controls.
            main->Activity(true);
            auto* key = static_cast<QKeyEvent*>(event);
            switch (WinInput::RouteFor(key->key(), focusKind(widget))) {
            case WinInput::Route::Window:
                keyPress(key);
                return true;
            case WinInput::Route::Click:
                // The cast holds only as long as RouteFor answers Click for no focus kind other
                // than Button and Option, the two that focusKind gives to a QAbstractButton. Keep
                // to that when changing the routes.
                static_cast<QAbstractButton*>(widget)->click();
                return true;
            case WinInput::Route::Control:
                break;
            }
        }
    }
    if (watched != main) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The window has no title bar, so dragging the player area with the left button moves it.
        // In full screen there is nothing to move, and dragging stays off.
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
            // Global coordinates are needed because the window moves under the pointer and local
            // ones would shift with it. Each event moves the window by the distance since the
            // last: from 100 to 110 is 10 pixels right, and 110 becomes the new starting point.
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
        // The engine gets physical pixels. The event is not kept, so the player area still does
        // its own resizing.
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

void Win::connectErrorActions()
{
    MError* error = main->Error();
    // Both act on the media entry opened last, which the playback control keeps after it stopped.
    connect(error->RetryButton(), &QPushButton::clicked, this, [this] {
        if (!playback->Entry().id.isEmpty()) OpenEntry(playback->Entry());
    });
    connect(error->RedownloadButton(), &QPushButton::clicked, this, [this] {
        // A copy, because the callback uses it after the deletion has finished, when the playback
        // control may hold something else. The lesson is opened again only if every file could be
        // removed.
        const CourseEntry entry = playback->Entry();
        if (entry.id.isEmpty()) return;
        DeleteMediaFiles(entry, [this, entry] { OpenEntry(entry); });
    });
    connect(main->End()->ReplayButton(), &QPushButton::clicked, this, [this] { PlayPause(1); });
    connect(main->End()->NextButton(), &QPushButton::clicked, this, [this] {
        if (nextLesson) OpenEntry(*nextLesson);
    });
    connect(error->GoToExamButton(), &QPushButton::clicked, this, [this] {
        // gateExam was noted by OpenEntry, which does so even when it goes on to refuse the lesson
        // with error 5, the case this button leads out of.
        if (hasGateExam) OpenEntry(gateExam);
    });
    connect(error->RetryCourseButton(), &QPushButton::clicked, this, [this] {
        // After an offline opening the course is open: refreshing it again means opening it anew.
        const CoursePlace again = place;
        // CloseCourse refuses while an exam runs. courseOpen is then still true, and the second
        // test keeps the course from being opened again over itself.
        if (courseOpen) CloseCourse();
        if (!courseOpen) Course(again.lid, again.cid);
    });
    connect(error->SupportButton(), &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(Access::SupportPage(place.lid, place.cid))); });
}

// Takes one course at a time and ignores requests while one is open or opening. courseOpen is set
// here already, before any data has arrived, and falls back to false through returnToIdle if the
// opening fails. The folder in place stays empty until courseOpened fills it in.
void Win::Course(const QByteArray& lid, const QByteArray& cid)
{
    if (courseOpen || opening->Busy()) return;
    courseOpen = true;
    place = {lid, cid, QString()};
    setCursor(Qt::WaitCursor);
    side->setEnabled(false);
    main->AwaitCourse();
    opening->Start(lid, cid);
}

void Win::courseOpened(const CourseOpening::Course& course)
{
    place = course.place;
    userRecord = course.user;
    // Before any lesson can start: a run's pictures are made for the surface chosen here.
    main->OpenCourse(place.folder, course.info.value(QLatin1String("img")).toString());
    // A nonzero value means the course was opened offline. Error 18 says so and carries the value,
    // but the course goes on opening.
    if (course.offline != 0) main->ShowError(18, course.offline);
    side->ShowCourse(QDir(place.folder), course.info, course.prepared);
    side->Contents()->SetLeftOff(MetaStore::LeftOffOf(place.cid));
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    // The row that opened the course went with the list; a keyboard user goes on in the contents.
    RowInput::FocusFirst(side->Contents());
    // The flag is cleared as it is read, so it holds for this opening and not for the next course.
    if (std::exchange(continuing, false)) ContinueLesson();
}

void Win::ContinueLesson()
{
    if (!courseOpen || opening->Busy()) return;
    const MetaStore::LeftOff leftOff = MetaStore::LeftOffOf(place.cid);
    const CourseEntry* lesson = side->Contents()->Contents().Find(leftOff.entry);
    // The lesson left off may no longer be in the contents, or nothing may have been recorded;
    // both leave the course open without starting anything.
    if (!lesson || lesson->kind != CourseEntry::Media) return;
    // Where it was left, whether or not lessons resume on their own.
    OpenEntry(*lesson, true);
}

void Win::AddFiles(const QStringList& files)
{
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    pendingFiles << files;
    // A loop is already scheduled or running and will take the files just added. This covers files
    // that arrive while AddCourses has a chooser open: they wait their turn instead of opening a
    // second one.
    if (addingFiles) return;
    addingFiles = true;
    // Later, not here: the drag source or the other start waits for this call, and must not wait for the
    // folder chooser.
    QTimer::singleShot(0, this, [this] {
        while (!pendingFiles.isEmpty())
            side->AddCourses(pendingFiles.takeFirst());
        addingFiles = false;
    });
}

// The counterpart of what Course sets up before its data arrives: the claim on courseOpen, the
// wait cursor, the disabled side panel and the loading view.
void Win::returnToIdle()
{
    courseOpen = false;
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    main->Load()->Hide();
}

void Win::Images(const QJsonArray& array)
{
    opening->Images(array);
}

void Win::CloseCourse()
{
    if (!courseOpen || ExamActive()) return;
    // Comes first, while place still names this course: the stop records where the lesson was left
    // and uploads its report under those identifiers. The view is kept because ShowIdle replaces
    // it below.
    StopEntry(true, false);
    courseOpen = false;
    opening->Cancel();
    returnToIdle();
    main->ShowIdle();
    side->show();
    main->SetPanelVisible(true);
    side->ShowCourses();
}

// Opens a lesson, text or exam in place of the current entry. Clicking the entry that is already
// open does nothing, so its playback is not restarted, and a running exam refuses any change.
void Win::OpenEntry(const CourseEntry& entry, bool resume)
{
    // A click while earlier opens are still pending replaces them: each stop marks every run queued before
    // it as stopped, so only the last click's run starts.
    if ((hasCurrent && entry.id == current.id) || ExamActive()) return;
    // The gate is looked up before the stop but applied after it, so a closed entry also ends the
    // one before and leaves error 5 on screen. The gating exam is remembered in either case for
    // the button that leads to it.
    const ExamGate::Gate gate = ExamGate::of(entry, side->Contents()->Contents(), userRecord);
    hasGateExam = gate.exists;
    if (gate.exists) gateExam = gate.exam;
    StopEntry(false, false);
    main->Loading(0, QString());
    if (gate.closed) {
        main->ShowError(5);
        return;
    }
    current = entry;
    hasCurrent = true;
    side->Contents()->Select(entry.id);
    if (entry.kind == CourseEntry::Media) {
        RunSettings settings = Settings::get().ForRun();
        settings.vgpu = main->GpuSurface();
        // resume turns on continuing at the kept position for this run alone. settings is a local
        // copy, so the user's stored preference does not change.
        settings.pcont = settings.pcont || resume;
        playback->Open(entry, place, settings);
        storedLook.start();
        // Recorded at the start as well as in StopEntry, so the course already points to this
        // lesson while it plays.
        recordLeftOff(entry);
    } else if (entry.kind == CourseEntry::Text) {
        main->ShowText(entry);
    } else if (entry.kind == CourseEntry::Exam) {
        // An exam takes the place of the gating exam, so the error page's button leads back to it.
        gateExam = entry;
        hasGateExam = true;
        // The passed mark comes from the user record and goes into a copy; current keeps the entry
        // as the contents gave it.
        CourseEntry exam = entry;
        exam.passed = ExamPassed(entry);
        main->ShowExam(exam);
    }
}

// watched is a share of the whole contents in thousandths, not of this lesson: half of the course
// gives 500. The same value goes to the store and to the contents page, so both show one state
// without reading it back.
void Win::recordLeftOff(const CourseEntry& lesson)
{
    const int watched = CourseProgress::Permille(side->Contents()->Contents(), MetaStore::AllWatched(),
                                                 MetaStore::Finished());
    const MetaStore::LeftOff leftOff{lesson.id, lesson.NumberedTitle(), watched};
    MetaStore::SetLeftOff(place.cid, leftOff);
    side->Contents()->SetLeftOff(leftOff);
}

bool Win::ExamPassed(const CourseEntry& exam) const
{
    return ExamGate::passed(exam, userRecord);
}

// then runs only if no file failed; otherwise the failures are listed in a dialog. The rows are
// read again in both cases, since some files may be gone even then. The result is what the
// deletion itself answered when it was asked for.
bool Win::DeleteMediaFiles(const CourseEntry& entry, const std::function<void()>& then)
{
    // Compared before StopEntry below, because the run number handed to the deletion has to be
    // read while that run is still open.
    const bool playingIt = playback->HasEntry() && entry.id == playback->Entry().id;
    const bool removed = deletions->Delete(
        entry.id, place.folder, playingIt ? playback->Run() : 0, [this, then](const QStringList& failed) {
            side->Contents()->Reread();
            if (failed.isEmpty()) {
                if (then) then();
                return;
            }
            // The lines are joined with HTML line breaks, so a file name containing an ampersand
            // or an angle bracket has to be escaped first.
            QStringList lines;
            for (const QString& line : failed)
                lines << line.toHtmlEscaped();
            auto* dialog = new WDialog(this);
            dialog->Button(QCoreApplication::translate("WDialog", "Close"));
            dialog->Message(
                tr("Delete Failed.") + QStringLiteral("<br>") + lines.join(QStringLiteral("<br>")), true);
        });
    if (playingIt) StopEntry(false, false);
    return removed;
}

// Memory, store and rows change together here. Assigning userRecord elsewhere would leave the
// gates, which read the member, ahead of what is stored and shown.
void Win::SetUserRecord(const QJsonObject& record)
{
    userRecord = record;
    UserRecords::Store(place.lid, record);
    // What the record now says passed unlocks what it gates (see ExamPassed) and shows on its row at once.
    side->Contents()->Record(record);
}
