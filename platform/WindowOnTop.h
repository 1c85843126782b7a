#pragma once

class QWidget;

// Keeps a top-level window above the others, or lets it go back among them.
namespace WindowOnTop {

// The window keeps its visibility, state and place.
void Set(QWidget* window, bool on);

} // namespace WindowOnTop
