#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Which subtitles show: the course's choice held against the languages a lesson has; and where a subtitle
// file the learner drops on a lesson is kept.
namespace SubtitleRules {

struct Choice
{
    QString language; // the language last chosen for the course; empty when never
    bool on = false;  // whether subtitles show
};

// The languages of a lesson's subtitles (language, file name), in their order.
QStringList Languages(const QVector<QPair<QString, QString>>& subtitles);

// The language that shows for a lesson with these languages: the choice's when it is on and the lesson
// has it; none otherwise.
QString Shown(const QStringList& available, const Choice& choice);

// The choice after the subtitle key: off when something shows; otherwise on, in the language chosen
// before when the lesson has it, else the interface's, else the lesson's first. A lesson without
// subtitles changes nothing.
Choice Toggled(const QStringList& available, const Choice& choice, const QString& interfaceLanguage);

// The code of the interface's language, as subtitle files name it (Kurdish of our interface is Sorani,
// "ckb").
QString InterfaceLanguage(const QString& interfaceName);
// A language code as "en", "fa", "pt-BR".
bool IsLanguageCode(const QString& text);
// Whether a dropped file is one the subtitle reader reads (.srt or .vtt, in any case).
bool IsSubtitleFile(const QString& fileName);
// The language of a dropped file: the code its name ends with before the extension ("talk.fa.srt"), or the
// interface's when its name tells none.
QString DroppedLanguage(const QString& fileName, const QString& interfaceLanguage);
// The name a dropped file is kept under in the course's pictures folder, beside the lesson's other files:
// "<entry in hex>.<language>.<vtt|srt>". One a lesson has in that language already is replaced.
QString KeptName(const QString& entryHex, const QString& language, const QString& fileName);
// The lesson's subtitles (language, file name in the pictures folder): its document's, with those the
// learner dropped (found among the folder's file names) in their place or after them.
QVector<QPair<QString, QString>> WithDropped(const QVector<QPair<QString, QString>>& listed,
                                             const QString& entryHex, const QStringList& folderNames);

} // namespace SubtitleRules
