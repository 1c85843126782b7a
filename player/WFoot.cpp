/*
 * Builds the control bar and keeps its seek bar, time, names and subtitle menu in step with what
 * is playing. LoadEntry resets the bar for a new entry, subtitles aside; each SetPosition then
 * moves the handle and the time and picks the chapter name from the list held by the seek bar.
 * Both set the slider with its signals blocked, so neither is taken for a seek. SetSubtitles
 * rebuilds the whole menu, and a choice in it goes out through SubtitlesChosen.
 */
#include "player/WFoot.h"

#include "player/LTime.h"
#include "player/SeekBarAccessible.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"

#include <QActionGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// Titles are written right to left in most courses; the mark keeps a leading Latin word from flipping the
// line's direction.
const QChar rightToLeftMark(0x200F);
constexpr int nameWidth = 300;

QString elidedName(const QLabel* label, const QString& name)
{
    // Cut first and isolated after, so the ellipsis cannot swallow anything that isolating adds
    // around the name.
    return rightToLeftMark +
           TextDirection::isolated(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, nameWidth));
}
} // namespace

WFoot::WFoot(QWidget* parent)
    : QFrame(parent), playIcon(QStringLiteral(":/img/play.svg")), pauseIcon(QStringLiteral(":/img/pause.svg"))
{
    setFixedHeight(125);
    setStyleSheet(
        QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, "
                       "0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch();

    auto* info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    time = new LTime;
    info->addWidget(time, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    title = new QLabel;
    chapter = new QLabel;
    chapter->hide();
    names->addWidget(title);
    names->addWidget(chapter);
    info->addLayout(names);
    layout->addLayout(info);

    seek = new WSlider(0, 0, 0);
    seek->SetPlayable(0);
    // Without tracking, a drag gives one valueChanged when the handle is let go, not one for every
    // step passed: one seek per drag.
    seek->setTracking(false);
    seek->setObjectName(QStringLiteral("seek"));
    seek->setFocusPolicy(Qt::TabFocus);
    seek->PassKeys(true);
    SeekBarAccessible::Install();
    seek->setAccessibleName(tr("Playback Position"));
    layout->addWidget(seek);
    // Between press and release SetPosition leaves the handle alone, or playback would pull it
    // from under the mouse.
    connect(seek, &QSlider::sliderPressed, this, [this] { dragging = true; });
    connect(seek, &QSlider::sliderReleased, this, [this] { dragging = false; });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 42, 14);
    gain = new WGain;
    rate = new WRate;
    subtitles = new BButton(QStringLiteral("subs"), tr("Subtitles"), 22, 42, 42, 14);
    subtitleMenu = new QMenu(subtitles);
    subtitleChoices = new QActionGroup(subtitleMenu);
    connect(subtitles, &QPushButton::clicked, this, [this] {
        // Above the button: below it is the screen's edge in full screen.
        const QSize size = subtitleMenu->sizeHint();
        // Centred on the button, with the menu's lower edge at the button's top: a 42-pixel button
        // and a 142-pixel menu give x = -50.
        subtitleMenu->popup(
            subtitles->mapToGlobal(QPoint((subtitles->width() - size.width()) / 2, -size.height())));
    });
    subtitles->hide();
    side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 42, 14);
    buttons->addWidget(play);
    buttons->addWidget(gain);
    buttons->addStretch();
    buttons->addWidget(rate);
    buttons->addSpacing(5);
    buttons->addWidget(subtitles);
    buttons->addWidget(side);
    layout->addLayout(buttons);
}

void WFoot::LoadEntry(const QString& name, int duration, const QVector<QPair<QString, int>>& chapters)
{
    // The window seeks on every value change; loading an entry is not a seek.
    const bool blocked = seek->blockSignals(true);
    seek->setMaximum(duration);
    seek->setValue(0);
    seek->SetPlayable(0);
    seek->SetChapters(chapters);
    // Put back to what it was rather than to false, so a block set by a caller outlasts this one.
    seek->blockSignals(blocked);
    // Forgotten so that the new entry's chapter is written even when its index equals the last one
    // shown.
    currentChapter = -1;
    // The style sheet sets the size the name is elided with, so it goes first.
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    // Qt applies a style sheet's font when the widget is polished, which can wait until the label
    // is first shown; the name is measured before that.
    title->ensurePolished();
    title->setText(elidedName(title, name));
    chapter->hide();
    time->SetTotal(duration);
}

void WFoot::SetPosition(int seconds)
{
    if (!dragging) {
        const bool blocked = seek->blockSignals(true);
        seek->setValue(seconds);
        seek->blockSignals(blocked);
    }
    time->SetPosition(seconds);

    const auto& chapters = seek->ChapterList();
    if (chapters.isEmpty()) return;
    int index = -1;
    // The starts are in order, so the last one not after the position wins: with starts 0, 60 and
    // 120, second 75 gives index 1.
    for (int i = 0; i < chapters.size(); ++i)
        if (chapters[i].second <= seconds) index = i;
    if (index < 0) {
        chapter->hide();
    } else if (index != currentChapter) {
        chapter->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold"));
        chapter->ensurePolished();
        chapter->setText(elidedName(chapter, chapters[index].first));
        chapter->show();
    }
    currentChapter = index;
}

void WFoot::ShowPlaying(bool playing)
{
    play->setIcon(playing ? pauseIcon : playIcon);
}

void WFoot::SetSubtitles(const QStringList& languages, const QString& shown)
{
    subtitles->setVisible(!languages.isEmpty());
    subtitleMenu->clear();
    const auto add = [this, &shown](const QString& text, const QString& language) {
        QAction* action = subtitleMenu->addAction(text);
        action->setCheckable(true);
        // An empty shown matches the empty code of Off. setChecked does not emit triggered, so
        // rebuilding the menu reports no choice.
        action->setChecked(language == shown);
        action->setData(language);
        subtitleChoices->addAction(action);
        connect(action, &QAction::triggered, this, [this, language] { emit SubtitlesChosen(language); });
    };
    add(tr("Off"), QString());
    for (const QString& language : languages) {
        // Each language in its own words, as learners look for it ("English", "فارسی").
        const QLocale locale(language);
        // A code Qt does not know gives the C locale, and then the code itself is shown.
        QString name = locale.language() == QLocale::C ? language : locale.nativeLanguageName();
        // Qt names plain "en" after its default country ("American English").
        if (locale.language() == QLocale::English && !language.contains(QLatin1Char('-')))
            name = QStringLiteral("English");
        add(name.isEmpty() ? language : name, language);
    }
}
