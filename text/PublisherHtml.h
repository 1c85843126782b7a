#pragma once

#include <QString>

// Publisher HTML shown by the toolkit's rich-text labels (course, segment and entry descriptions, exam
// questions and options). A label reads whatever a picture, background or style sheet names from the disk
// itself, wherever it lies ("/dev/zero" without end), so its text is made safe before it gets it: every
// resource it would load goes through the one rule of the text pages (TextRules::localPicture), a picture
// inside the course's pictures folder, and anything else is taken out.
namespace PublisherHtml {

// html unchanged when it loads nothing outside the rule; otherwise the same text with those pictures,
// backgrounds and style sheets taken out. An empty folder admits no picture at all.
QString Safe(const QString& html, const QString& picturesFolder);

} // namespace PublisherHtml
