/*
 * Turns the build's constants into the values that request bodies and addresses are put together
 * from. One identifier string serves two forms: decoded to raw bytes for bodies, lower-cased as
 * text for paths. No state is kept, so calls may come in any order.
 */
#include "app/Access.h"

#include "BuildProfile.h"

namespace Access {

QByteArray BodyField()
{
    return QByteArray::fromHex(QByteArray(Profile::BuildId));
}

QByteArray Tail()
{
    return QByteArray(4, '\0');
}

QString PathSegment()
{
    return QString::fromLatin1(Profile::BuildId).toLower();
}

QString DownloadDomain()
{
    return QString::fromLatin1(Profile::DownloadDomain);
}

QString DownloadPage(const QByteArray& lid, const QByteArray& cid)
{
    // The QLatin1String views point into temporary toHex arrays, which live only until this
    // statement ends.
    return QStringLiteral("https://%1/%2/%3/#%4")
        .arg(QLatin1String(Profile::WebHost), QLatin1String(lid.toHex()), PathSegment(),
             QLatin1String(cid.toHex()));
}

QString SupportPage(const QByteArray& lid, const QByteArray& cid)
{
    return QStringLiteral("https://%1/%2/%3")
        .arg(QLatin1String(Profile::WebHost), QLatin1String(lid.toHex()), QLatin1String(cid.toHex()));
}

QString DownloadPrefix(const QByteArray& lid, const QByteArray& cid)
{
    return QStringLiteral(".%1/%2/%3/%4/")
        .arg(DownloadDomain(), QLatin1String(lid.toHex()), PathSegment(), QLatin1String(cid.toHex()));
}

} // namespace Access
