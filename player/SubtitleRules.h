#pragma once

#include <QString>
#include <QStringList>

// Which subtitles show: the course's choice held against the languages a lesson has.
namespace SubtitleRules {

struct Choice
{
    QString language; // the language last chosen for the course; empty when never
    bool on = false;  // whether subtitles show
};

// The language that shows for a lesson with these languages: the choice's when it is on and the lesson
// has it; none otherwise.
QString Shown(const QStringList& available, const Choice& choice);

// The choice after the subtitle key: off when something shows; otherwise on, in the language chosen
// before when the lesson has it, else the interface's, else the lesson's first. A lesson without
// subtitles changes nothing.
Choice Toggled(const QStringList& available, const Choice& choice, const QString& interfaceLanguage);

} // namespace SubtitleRules
