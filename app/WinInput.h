#pragma once

#include <QVector>

#include <utility>

// What the main window does with a key; kept apart from the window so the table can be checked directly.
namespace WinInput {

enum class Action
{
    None,
    TogglePlay,
    RateDown,
    RateUp,
    Escape,
    ToggleFullScreen,
    SeekBack,
    SeekForward,
    VolumeUp,
    VolumeDown,
    ToggleMute,
    ToggleSubtitles,
    PreviousChapter,
    NextChapter,
    // A digit: to that tenth of the lesson (TenthFor).
    JumpToTenth,
    // The reading page's scrolling.
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Top,
    Bottom
};

// reading: the reading page is shown, and the arrow and page keys scroll it.
Action ForKey(int key, bool reading = false);

// The key a press means to the player. Under a Persian, Arabic or Russian layout the M, F, C, bracket and
// digit keys type letters of that script, so a key outside Latin-1 is taken by where it sits on the keyboard
// (scanCode: the X11/Wayland keycode, evdev's plus 8); a Latin layout's key stays what its label says.
int LayoutKey(int key, quint32 scanCode);

// The tenth of the lesson (0 to 9) a digit key jumps to; -1 for any other key.
int TenthFor(int key);
// The second a jump to that tenth of a lesson of duration seconds lands on.
int TenthTarget(int tenth, int duration);
// Where Page Up and Page Down go among the chapters' starts (ascending, in seconds): the previous chapter's
// start, or the current one's when more than a few seconds into it; the next chapter's start. -1: nowhere.
int ChapterTarget(const QVector<int>& starts, int position, bool next);

// The kind of control that holds the keyboard focus.
enum class Focus
{
    Other,     // the player area, a list row, a page: the window's keys apply
    TextEntry, // a field one types into: every key is its own
    Button,    // a push button or check box
    Option     // an exam's answer
};
enum class Route
{
    Control, // the focused control takes the key as it would
    Window,  // the window's key table takes it
    Click    // the focused control is pressed
};
// Who takes a key. Space plays and pauses wherever the focus is (a focused button would press itself), Enter
// presses the focused button, and an answer keeps Space and the arrows for choosing.
Route RouteFor(int key, Focus focus);

// Seek target and flag for a jump of ten seconds. Targets are not clamped: the engine decides.
// Flag 1 asks for the key frame at or before the target, 16 for one at or after it.
std::pair<int, int> SeekFor(Action action, int position);

} // namespace WinInput
