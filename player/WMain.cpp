/*
 * Switches the player area between its pages: logo, course picture, video or sound, exam, text and
 * error. They are children stacked over one another, and the Show methods other than ShowEnd first
 * call Clear, then bring up their own page. Media goes from Loading to Started and then frame by
 * frame through Paint, which feeds the surface and the subtitles. Activity counts idle ticks to
 * hide the bars and bring them back, and layOut places the children again on each resize.
 */
#include "player/WMain.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include "exam/MExam.h"
#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "player/MEnd.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/MSubtitles.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/SurfaceFit.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "store/Settings.h"
#include "text/MText.h"
#include "widgets/BButton.h"

#include <QLabel>
#include <QTimer>

namespace {
// How long a changed value stays on the picture.
constexpr int flashMs = 1000;
} // namespace

WMain::WMain(QWidget* parent)
    : QWidget(parent), sideIcon(QStringLiteral(":/img/side.svg")),
      sideOnIcon(QStringLiteral(":/img/side_on.svg")),
      sideOnVerticalIcon(QStringLiteral(":/img/side_on_v.svg"))
{
    setObjectName(QStringLiteral("main"));
    setMinimumSize(250, 197);
    setAttribute(Qt::WA_Hover);
    logo = new WLogo(this);
    head = new WHead(this);
    picture = new MImage(this);
    subtitles = new MSubtitles(this);
    load = new MLoad(this);
    examPage = new MExam(this);
    textPage = new MText(this);
    toggle = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 34, 0);
    toggle->setParent(this);
    toggle->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4); border-radius: 3px"));
    toggle->hide();
    error = new MError(this);
    end = new MEnd(this);
    foot = new WFoot(this);
    flash = new QLabel(this);
    flash->setObjectName(QStringLiteral("flash"));
    flash->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.6); color: #FFF; font-size: 22px; "
                                        "font-weight: bold; border-radius: 4px; padding: 6px 14px"));
    flash->hide();
    flashTimer = new QTimer(this);
    flashTimer->setSingleShot(true);
    flashTimer->setInterval(flashMs);
    connect(flashTimer, &QTimer::timeout, flash, &QWidget::hide);
    logo->raise();
    head->raise();
    // Activity returns at once until this is set, as it reaches for children made above.
    built = true;
    Clear();
    showPanelIcons();
    layOut();
}

void WMain::ShowEnd(bool next)
{
    end->Show(next);
    end->move((width() - end->width()) / 2, (height() - end->height()) / 2);
}

void WMain::Flash(const QString& text)
{
    flash->setText(text);
    flash->adjustSize();
    // Centred under the title bar's place, so it covers neither the bar nor the controls at the foot.
    flash->move((width() - flash->width()) / 2, head->height() + 10);
    flash->show();
    flash->raise();
    // Starting a running timer begins its interval anew, so a text replaced after 400 ms still
    // gets its full 1000.
    flashTimer->start();
}

void WMain::CreateSurface()
{
    const Settings& settings = Settings::get();
    // The surface is kept from course to course while the three settings it was built from stand;
    // a change in one of them replaces it.
    if (surface && settings.vgpu == surfaceGpu && settings.vhwd == surfaceHwd &&
        settings.vquality == surfaceQuality)
        return;
    delete surface;
    if (settings.vgpu) {
        auto* gpu = new MVideoG(settings.vquality, this);
        surface = gpu;
        surfaceWidget = gpu;
    } else {
        auto* raster = new MVideoC(this);
        surface = raster;
        surfaceWidget = raster;
    }
    surfaceGpu = settings.vgpu;
    surfaceHwd = settings.vhwd;
    surfaceQuality = settings.vquality;
    // Below every other child: overlays and bars stay on top of the picture.
    surfaceWidget->lower();
    // A new surface has no place yet, and no resize need follow to give it one.
    layOut();
}

void WMain::AwaitCourse()
{
    logo->hide();
    error->hide();
    load->Progress(0, QString());
    // Lets CoursePictureArrived take down the loading overlay. Loading clears it, so a late course
    // picture does not hide an entry's own progress.
    awaitingCourse = true;
}

void WMain::OpenCourse(const QString& courseFolder, const QString& name)
{
    const QString pictures = CourseDocument::picturesFolder(courseFolder);
    picture->SetFolder(QDir(pictures));
    examPage->Forget();
    examPage->SetFolder(QDir(pictures));
    textPage->SetFolder(pictures);
    coursePicture = name;
    picture->SetPicture(coursePicture);
    CreateSurface();
}

void WMain::ShowCoursePicture()
{
    Clear();
    picture->SetPicture(coursePicture);
}

void WMain::CoursePictureArrived()
{
    if (awaitingCourse) load->Hide();
    awaitingCourse = false;
    // Set again only when it is still the picture wanted and is not showing; a lesson's own
    // picture set since then stays.
    if (!coursePicture.isEmpty() && picture->Path() == coursePicture && picture->isHidden())
        picture->SetPicture(coursePicture);
}

void WMain::Started(const CourseEntry& entry, int width, int height)
{
    mediaShown = true;
    foot->LoadEntry(entry.title, entry.duration, entry.chapters);
    // A width of 0 keeps the last video's size for layOut.
    if (width > 0) {
        videoWidth = width;
        videoHeight = height;
    }
    load->Hide();
    // A sound lesson shows its own picture, or the course's when it has none; a video shows none.
    picture->SetPicture(!entry.audio ? QString() : entry.picture.isEmpty() ? coursePicture : entry.picture);
    if (surface) surface->Reset(width, height);
    idleTicks = 0;
    foot->show();
    if (head->isHidden()) {
        head->show();
        setCursor(Qt::ArrowCursor);
    }
    layOut();
}

void WMain::Loading(double progress, const QString& text)
{
    awaitingCourse = false;
    logo->hide();
    error->hide();
    load->Progress(progress, text);
}

// The frame is passed on to the surface or, when there is none, freed here, so its time is read
// first. A pts of 180000 in units of 1/90000 s puts the subtitles at 2000 ms; a frame without a
// pts leaves them where they were.
void WMain::Paint(AVFrame* frame)
{
    // The cues follow the picture on screen, whatever the rate.
    if (frame->pts != AV_NOPTS_VALUE && frame->time_base.den > 0)
        subtitles->SetPosition(av_rescale_q(frame->pts, frame->time_base, AVRational{1, 1000}));
    if (surface)
        surface->SetFrame(frame);
    else
        av_frame_free(&frame);
    load->Hide();
}

void WMain::ShowError(int code, int value, const QString& text)
{
    Clear();
    error->Show(code, value, text);
    // The title bar stays usable above the overlay.
    head->raise();
}

void WMain::ShowIdle()
{
    Clear();
    logo->show();
}

void WMain::ShowExam(const CourseEntry& exam)
{
    Clear();
    logo->hide();
    // The foot, with its own sidebar button, is hidden on this page, so the floating one stands in
    // for it.
    toggle->show();
    toggle->raise();
    examPage->Show(exam);
    // Brings the title bar back if idling had hidden it; the foot stays hidden because Clear has
    // unset mediaShown.
    Activity(true);
}

void WMain::ShowText(const CourseEntry& entry)
{
    Clear();
    logo->hide();
    toggle->show();
    toggle->raise();
    textPage->Show(entry);
    Activity(true);
}

// Leaves the logo alone: callers decide whether it shows. The constructor calls this before a
// surface exists, hence the test at the end.
void WMain::Clear()
{
    mediaShown = false;
    load->Hide();
    error->hide();
    end->hide();
    examPage->hide();
    textPage->hide();
    subtitles->SetTrack(SubtitleTrack());
    picture->SetPicture(QString());
    foot->hide();
    toggle->hide();
    if (surface) surface->Reset(0, 0);
}

void WMain::SetNarrow(bool value)
{
    narrow = value;
    showPanelIcons();
}

void WMain::SetPanelVisible(bool visible)
{
    panelVisible = visible;
    showPanelIcons();
}

void WMain::SetFullScreen(bool value)
{
    // Takes effect on the cursor when Activity next hides the title bar.
    fullScreen = value;
}

void WMain::showPanelIcons()
{
    const QIcon& icon = !panelVisible ? sideIcon : narrow ? sideOnVerticalIcon : sideOnIcon;
    toggle->setIcon(icon);
    foot->SideButton()->setIcon(icon);
}

// Of the calls with false, the first two change nothing, the third hides the bars, and later ones
// return early as the count moves past 3. A call with true sets the count to 0 and shows the title
// bar, and the foot too while media is shown.
void WMain::Activity(bool active)
{
    if (!built) return;
    int c = 0;
    if (!active) {
        c = ++idleTicks;
        if (c != 3) return;
    } else {
        idleTicks = 0;
    }
    foot->setVisible(mediaShown && c == 0);
    // After the foot, whose visibility decides how far down the subtitles reach.
    placeSubtitles();
    if (head->isVisible() != (c == 0)) {
        head->setVisible(c == 0);
        setCursor(fullScreen && c != 0 ? Qt::BlankCursor : Qt::ArrowCursor);
    }
}

void WMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void WMain::placeSubtitles()
{
    // Above the control bar while it shows, as players do, so the bar never covers a line.
    const int bottom = foot->isVisible() ? foot->y() : height();
    subtitles->setGeometry(0, 0, width(), std::max(0, bottom));
}

void WMain::layOut()
{
    const int w = width();
    const int h = height();
    logo->setGeometry(0, 0, w, h);
    if (surface) {
        const QRect fit = SurfaceFit::Rect(w, h, videoWidth, videoHeight);
        surface->SetGeometry(fit.topLeft(), fit.size());
    }
    head->setFixedWidth(w);
    head->move(0, 0);
    load->setGeometry(0, 0, w, h);
    picture->setGeometry(0, 0, w, h);
    // The white pages sit below the title bar: its white icons would stand on the page and cover the heading.
    examPage->setGeometry(0, head->height(), w, h - head->height());
    textPage->setGeometry(0, head->height(), w, h - head->height());
    error->setGeometry(0, 0, w, h);
    end->move((w - end->width()) / 2, (h - end->height()) / 2);
    toggle->move(w - 48, h - 48);
    foot->move(0, h - foot->height());
    foot->setFixedWidth(w);
    // Last, since it reads the foot's new y: in a height of 600 with a visible foot of 125, the
    // subtitles end at 475.
    placeSubtitles();
}
