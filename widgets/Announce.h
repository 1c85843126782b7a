#pragma once

class QWidget;

namespace Announce {

// Tells a screen reader to read out what the widget says now (an overlay's or a dialog's message): on
// screen is not enough, since nothing took the focus there.
void Said(QWidget* widget);

} // namespace Announce
