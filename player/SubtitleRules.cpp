/*
 * Decides which subtitle language shows and how dropped files join a lesson's list. Toggled()
 * builds on Shown() to tell whether the key turns subtitles off or on. A dropped file's language
 * comes from DroppedLanguage(), KeptName() puts it into the stored name, and WithDropped() reads
 * it back from there, so those two must agree on the name's layout. The functions keep no state
 * between calls and touch no files.
 */
#include "player/SubtitleRules.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace SubtitleRules {

QStringList Languages(const QVector<QPair<QString, QString>>& subtitles)
{
    QStringList languages;
    for (const auto& subtitle : subtitles)
        languages << subtitle.first;
    return languages;
}

QString Shown(const QStringList& available, const Choice& choice)
{
    return choice.on && available.contains(choice.language) ? choice.language : QString();
}

Choice Toggled(const QStringList& available, const Choice& choice, const QString& interfaceLanguage)
{
    if (available.isEmpty()) return choice;
    if (!Shown(available, choice).isEmpty()) return {choice.language, false};
    // Since nothing shows, a language found here means the choice was off: "fa" off becomes "fa"
    // on.
    if (available.contains(choice.language)) return {choice.language, true};
    if (available.contains(interfaceLanguage)) return {interfaceLanguage, true};
    return {available.first(), true};
}

QString InterfaceLanguage(const QString& interfaceName)
{
    static const QHash<QString, QString> codes{{QStringLiteral("English"), QStringLiteral("en")},
                                               {QStringLiteral("Farsi"), QStringLiteral("fa")},
                                               {QStringLiteral("Arabic"), QStringLiteral("ar")},
                                               {QStringLiteral("Kurdi"), QStringLiteral("ckb")}};
    // An unlisted name gives its first two letters, "French" becoming "fr"; "Kurdi" needs its
    // entry because it would give "ku".
    return codes.value(interfaceName, interfaceName.left(2).toLower());
}

bool IsLanguageCode(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})?$"));
    return code.match(text).hasMatch();
}

bool IsSubtitleFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("srt") || suffix == QLatin1String("vtt");
}

QString DroppedLanguage(const QString& fileName, const QString& interfaceLanguage)
{
    // Only the last extension goes: "talk.fa.srt" leaves "talk.fa", hence "fa". "talk.srt" leaves
    // no dot, so the empty code falls back to the interface's language.
    const QString base = QFileInfo(fileName).completeBaseName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString named = dot >= 0 ? base.mid(dot + 1) : QString();
    // A word of the name that merely looks like a code ("notes.the.srt") is no language.
    if (!IsLanguageCode(named) || QLocale(named).language() == QLocale::C) return interfaceLanguage;
    // "EN" and "en" are one language; a region keeps its case as written ("pt-BR").
    const int dash = named.indexOf(QLatin1Char('-'));
    return dash < 0 ? named.toLower() : named.left(dash).toLower() + named.mid(dash);
}

QString KeptName(const QString& entryHex, const QString& language, const QString& fileName)
{
    return entryHex + QLatin1Char('.') + language + QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
}

QVector<QPair<QString, QString>> WithDropped(const QVector<QPair<QString, QString>>& listed,
                                             const QString& entryHex, const QStringList& folderNames)
{
    QVector<QPair<QString, QString>> all = listed;
    if (entryHex.isEmpty()) return all;
    // The dot keeps entry "1a" from claiming "1ab.en.vtt".
    const QString prefix = entryHex + QLatin1Char('.');
    for (const QString& name : folderNames) {
        if (!name.startsWith(prefix) || !IsSubtitleFile(name)) continue;
        // For entry "1a", "1a.fa.srt" gives "fa", while "1a.x.fa.srt" gives "x.fa" and is rejected
        // below.
        const QString language = QFileInfo(name.mid(prefix.size())).completeBaseName();
        if (!IsLanguageCode(language)) continue;
        auto same =
            std::find_if(all.begin(), all.end(), [&](const auto& one) { return one.first == language; });
        // A replaced language keeps its place in the list. When two names carry the same language,
        // the later one in folderNames wins.
        if (same != all.end())
            same->second = name;
        else
            all.append({language, name});
    }
    return all;
}

} // namespace SubtitleRules
