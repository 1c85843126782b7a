#include "app/WinInput.h"

#include <Qt>

namespace WinInput {

Action ForKey(int key, bool reading)
{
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
    default:
        return Action::None;
    }
}

std::pair<int, int> SeekFor(Action action, int position)
{
    return action == Action::SeekBack ? std::make_pair(position - 10, 1) : std::make_pair(position + 10, 16);
}

} // namespace WinInput
