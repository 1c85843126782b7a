#pragma once

class QString;
class QWidget;

namespace Announce {

// Tells a screen reader to read out what the widget says now (a dialog that just opened): on screen is not
// enough, since nothing took the focus there.
void Said(QWidget* widget);

// The widget (an overlay over the picture) now says text: it reads as an alert with that text, announced
// the way each platform's screen readers listen for. Call after showing it.
void Alert(QWidget* widget, const QString& text);

} // namespace Announce
