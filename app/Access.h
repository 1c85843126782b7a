#pragma once

#include <QByteArray>
#include <QString>

// The access parameters the content service expects in request bodies and addresses. They are fixed
// per build, so any stand-in can parse every body: the build identifier is the access field.
namespace Access {

// The access field of every request body: the build identifier's 12 bytes.
QByteArray BodyField();
// The further access field at the end of a body; the player holds none, so four zero bytes.
QByteArray Tail();
// The access segment of download-host paths and of the "Download Page" address: the build identifier
// as 24 lower-case hexadecimal digits.
QString PathSegment();
// The domain the download hosts dl<N>.<domain> live under.
QString DownloadDomain();
// Host suffix and course folder on the download hosts: ".<download domain>/<lid hex>/<access segment>/<cid
// hex>/"
QString DownloadPrefix(const QByteArray& lid, const QByteArray& cid);
// "https://<web host>/<lid hex>/<access segment>/#<cid hex>"
QString DownloadPage(const QByteArray& lid, const QByteArray& cid);
// "https://<web host>/<lid hex>/<cid hex>"
QString SupportPage(const QByteArray& lid, const QByteArray& cid);

} // namespace Access
