#pragma once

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

// Seek target and flag for a jump of ten seconds. Targets are not clamped: the engine decides.
// Flag 1 asks for the key frame at or before the target, 16 for one at or after it.
std::pair<int, int> SeekFor(Action action, int position);

} // namespace WinInput
