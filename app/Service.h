#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QNetworkReply;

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
// The language's code: its name's first two letters in lower case ("Farsi" gives "fa").
QString LanguageCode(const QString& language);
void SetHelpBase(const QString& base);
QString HelpBase();
// "https://" + help base + "/player/help/" + topic.
QString HelpUrl(const QString& topic);

// Answers are read whole into memory, so a faulty or hostile one must not take all of it: the reply is
// aborted (it then finishes with OperationCanceledError) once its body is known to pass the limit.
constexpr qint64 refreshAnswerLimit = 32 << 20; // a contents document of 100,000 entries is about 15 MiB
constexpr qint64 pictureLimit = 16 << 20;
void LimitBody(QNetworkReply* reply, qint64 limit);
// The body of a finished reply, or nothing when it passes the limit. The abort above only saves the memory of
// a long answer: a fast one can arrive whole and finish before its progress is seen, so the limit is kept
// here, on what is kept.
std::optional<QByteArray> ReadBody(QNetworkReply* reply, qint64 limit);

// The transfer time-out counts pauses only, so an answer that trickles in a byte every few seconds would hold
// an opening, a picture or a queued record for ever. A bounded answer that has not ended within its deadline
// is aborted: it then finishes with OperationCanceledError, as when the transfer time-out strikes. The
// largest answer the program takes (32 MiB) arrives within it at 1 Mbit/s. Lesson files have none: a slow
// network legitimately takes long over them.
constexpr int answerDeadlineMs = 300000;
void Deadline(QNetworkReply* reply, int ms);

} // namespace Service
