/*
 * Turns key codes into player actions and works out the positions those actions lead to, keeping
 * no state between calls. A key from a non-Latin layout has to pass through LayoutKey first,
 * because ForKey matches Latin letters and digits. RouteFor decides from the focused control who
 * gets a key. The target functions only calculate, so seeking is left to the caller.
 */
#include "app/WinInput.h"

#include <Qt>

#include <algorithm>

namespace WinInput {

Action ForKey(int key, bool reading)
{
    // Keys not listed here fall through to the player switch, so Space still toggles playback
    // while reading.
    if (reading) {
        switch (key) {
        case Qt::Key_Up:
            return Action::LineUp;
        case Qt::Key_Down:
            return Action::LineDown;
        case Qt::Key_PageUp:
            return Action::PageUp;
        case Qt::Key_PageDown:
            return Action::PageDown;
        case Qt::Key_Home:
            return Action::Top;
        case Qt::Key_End:
            return Action::Bottom;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
        return Action::TogglePlay;
    case Qt::Key_BracketLeft:
        return Action::RateDown;
    case Qt::Key_BracketRight:
        return Action::RateUp;
    case Qt::Key_Escape:
        return Action::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Action::ToggleFullScreen;
    case Qt::Key_Left:
        return Action::SeekBack;
    case Qt::Key_Right:
        return Action::SeekForward;
    case Qt::Key_Up:
        return Action::VolumeUp;
    case Qt::Key_Down:
        return Action::VolumeDown;
    case Qt::Key_M:
        return Action::ToggleMute;
    case Qt::Key_F:
        return Action::ToggleFullScreen;
    case Qt::Key_C:
        return Action::ToggleSubtitles;
    case Qt::Key_PageUp:
        return Action::PreviousChapter;
    case Qt::Key_PageDown:
        return Action::NextChapter;
    default:
        // The action doesn't carry the digit; TenthFor gives it for the same key.
        return TenthFor(key) >= 0 ? Action::JumpToTenth : Action::None;
    }
}

int LayoutKey(int key, quint32 scanCode)
{
    // Character keys beyond Latin-1 lie in this range, below Qt's special keys, which start at
    // Key_Escape. Cyrillic Es (0x421) with scan code 54 becomes Key_C.
    const bool otherScript = key >= 0x100 && key < Qt::Key_Escape;
    if (!otherScript) return key;
    // The keys of the US layout's positions that are ours.
    static const std::pair<quint32, int> positions[] = {
        {10, Qt::Key_1}, {11, Qt::Key_2},           {12, Qt::Key_3},
        {13, Qt::Key_4}, {14, Qt::Key_5},           {15, Qt::Key_6},
        {16, Qt::Key_7}, {17, Qt::Key_8},           {18, Qt::Key_9},
        {19, Qt::Key_0}, {34, Qt::Key_BracketLeft}, {35, Qt::Key_BracketRight},
        {41, Qt::Key_F}, {54, Qt::Key_C},           {58, Qt::Key_M}};
    for (const auto& [code, latin] : positions)
        if (code == scanCode) return latin;
    return key;
}

int TenthFor(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

int TenthTarget(int tenth, int duration)
{
    // The product is formed in 64 bits, since a long duration times the tenth could overflow an
    // int. Tenth 3 of 125 gives 37.
    return int(qint64(std::max(duration, 0)) * tenth / 10);
}

int ChapterTarget(const QVector<int>& starts, int position, bool next)
{
    // Within this many seconds of a chapter's start, going back goes to the chapter before it.
    constexpr int grace = 3;
    // Needs starts in ascending order. With 0, 60, 120 and position 62, next gives 120 and back
    // gives 0; from 64, back gives 60. -1 means no target.
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    if (next) return after == starts.end() ? -1 : *after;
    if (after == starts.begin()) return -1;
    const auto current = after - 1;
    if (position - *current > grace || current == starts.begin()) return *current;
    return *(current - 1);
}

Route RouteFor(int key, Focus focus)
{
    const bool space = key == Qt::Key_Space;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (focus) {
    case Focus::Button:
        // Space skips a focused button, so it keeps its window-wide meaning; an option keeps Space
        // for itself.
        if (space) return Route::Window;
        return enter ? Route::Click : Route::Control;
    case Focus::Option:
        return enter ? Route::Click : Route::Control;
    case Focus::TextEntry:
    case Focus::Other:
        return Route::Control;
    }
    return Route::Control;
}

std::pair<int, int> SeekFor(Action action, int position)
{
    // The target isn't clamped: going back from 4 gives -6. Every action but SeekBack counts as
    // forward.
    return action == Action::SeekBack ? std::make_pair(position - 10, 1) : std::make_pair(position + 10, 16);
}

} // namespace WinInput
