#include "player/SubtitleRules.h"

namespace SubtitleRules {

QString Shown(const QStringList& available, const Choice& choice)
{
    return choice.on && available.contains(choice.language) ? choice.language : QString();
}

Choice Toggled(const QStringList& available, const Choice& choice, const QString& interfaceLanguage)
{
    if (available.isEmpty()) return choice;
    if (!Shown(available, choice).isEmpty()) return {choice.language, false};
    if (available.contains(choice.language)) return {choice.language, true};
    if (available.contains(interfaceLanguage)) return {interfaceLanguage, true};
    return {available.first(), true};
}

} // namespace SubtitleRules
