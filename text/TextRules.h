#pragma once

#include <QSize>
#include <QString>

class QUrl;

// How a text page's HTML and its pictures are laid out.
namespace TextRules {

// A line break right before a preformatted block or a picture (white space between them included) is
// dropped, so the block does not start with an empty line. Case-sensitive, as the publishers write it.
QString dropBreaks(const QString& html);
// The picture's shown width on a page pageWidth wide: the page less 42 pixels, never more than its natural
// width; -1 (the natural width of an unreadable picture) stays -1.
int fittedWidth(int naturalWidth, int pageWidth);
// The width in pixels the picture file's header gives, without decoding the picture; -1 when unreadable.
int naturalWidth(const QString& path);
// Width and height the header gives; invalid when unreadable.
QSize naturalSize(const QString& path);
// The height that keeps the picture's proportions at the fitted width.
int fittedHeight(QSize natural, int fittedWidth);
// The local file a picture address of the page names when that file lies inside the pictures folder;
// empty for anything else (remote addresses, other schemes, paths leaving the folder).
QString localPicture(const QUrl& address, const QString& picturesFolder);

} // namespace TextRules
