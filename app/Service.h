#pragma once

#include <QByteArray>
#include <QString>

// Addresses of the content service and the web site, derived from the build profile.
namespace Service {

// "<service url>/?p=1&v=33&u=<build id>"; every service request derives from it.
QString Address();
// The address with "?" replaced by "player/?".
QString VersionAddress();
// What a version reply asks the user to see: 0 nothing, 1 a newer version exists,
// 550 this version is no longer supported.
int VersionNotice(const QByteArray& body);

// Help host + "/" + the language's first two letters in lower case ("English" gives "/en").
QString HelpBaseFor(const QString& language);
void SetHelpBase(const QString& base);
QString HelpBase();
// "https://" + help base + "/player/help/" + topic.
QString HelpUrl(const QString& topic);

} // namespace Service
