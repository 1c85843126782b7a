#pragma once

#include <QIcon>
#include <QWidget>

struct AVFrame;
class BButton;
class QLabel;
class QTimer;
class MEnd;
class MError;
class MExam;
class MImage;
class MLoad;
class MSubtitles;
class MText;
class MVideo;
class WFoot;
class WHead;
class WLogo;
struct CourseEntry;

// The player area: picture, overlays, pages, title bar and control bar stacked in one rectangle.
class WMain : public QWidget
{
    Q_OBJECT
public:
    explicit WMain(QWidget* parent = nullptr);

    // Builds the video surface anew unless the one there was built for the same vgpu, vhwd and vquality:
    // a changed setting takes effect here, at a course opening, never in the middle of a course.
    void CreateSurface();
    // Whether the surface draws the decoder's own pictures (OpenGL) rather than RGB ones: a run's
    // pictures must be made for the surface that shows them.
    bool GpuSurface() const { return surface && surfaceGpu; }
    QWidget* SurfaceWidget() const { return surfaceWidget; }

    // A course is being opened: the loading overlay stands until its picture's fetch ends, unless a
    // lesson's own loading takes the overlay over meanwhile.
    void AwaitCourse();
    // A course opened: its pictures are in the "data" folder of courseFolder, and picture (as its info
    // document names it) shows at once when it is there already. The surface is built anew here, before
    // any lesson of the course can start, when its settings changed.
    void OpenCourse(const QString& courseFolder, const QString& picture);
    // Nothing plays: the course picture alone.
    void ShowCoursePicture();
    // The fetch of the course picture ended, which ends the opening's wait: the loading overlay goes, and
    // the picture shows wherever it was awaited and had not loaded, and nowhere else, so a lesson started
    // meanwhile stays in view.
    void CoursePictureArrived();

    void Started(const CourseEntry& entry, int width, int height);
    void Loading(double progress, const QString& text);
    void Paint(AVFrame* frame);
    void ShowError(int code, int value = 0, const QString& text = QString());
    void ShowIdle();
    // The exam page or the text page for an entry, with the panel button over it.
    void ShowExam(const CourseEntry& exam);
    void ShowText(const CourseEntry& entry);
    void Clear();
    void SetNarrow(bool narrow);
    void SetPanelVisible(bool visible);
    // User activity (true) or one idle tick (false): shows or, after three ticks, hides the bars.
    void Activity(bool active);
    void SetFullScreen(bool fullScreen);
    // The lesson played to its end: Replay, and Next lesson when there is one.
    void ShowEnd(bool next);
    // Says for a moment, over the picture, the value a key just changed ("60%", "1.25x").
    void Flash(const QString& text);

    WHead* Head() const { return head; }
    WFoot* Foot() const { return foot; }
    MError* Error() const { return error; }
    MEnd* End() const { return end; }
    MLoad* Load() const { return load; }
    MSubtitles* Subtitles() const { return subtitles; }
    MImage* Picture() const { return picture; }
    MExam* Exam() const { return examPage; }
    MText* Text() const { return textPage; }
    WLogo* Logo() const { return logo; }
    BButton* Toggle() const { return toggle; }
    QLabel* FlashLabel() const { return flash; }
    bool PanelVisible() const { return panelVisible; }
    bool Narrow() const { return narrow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void placeSubtitles();
    void showPanelIcons();

    bool built = false;
    bool narrow = false;
    bool panelVisible = true;
    bool mediaShown = false;
    bool fullScreen = false;
    // The loading overlay shows the course opening's wait, not a lesson's.
    bool awaitingCourse = false;
    int videoWidth = 1280;
    int videoHeight = 720;
    int idleTicks = 0;
    // The settings the surface was built with.
    bool surfaceGpu = false;
    bool surfaceHwd = false;
    int surfaceQuality = 0;
    // As the info document names it, relative to the pictures folder.
    QString coursePicture;
    MImage* picture;
    MLoad* load;
    MSubtitles* subtitles;
    MExam* examPage;
    MText* textPage;
    MError* error;
    MEnd* end;
    WHead* head;
    WFoot* foot;
    WLogo* logo;
    BButton* toggle;
    QLabel* flash;
    QTimer* flashTimer;
    MVideo* surface = nullptr;
    QWidget* surfaceWidget = nullptr;
    QIcon sideIcon;
    QIcon sideOnIcon;
    QIcon sideOnVerticalIcon;
};
