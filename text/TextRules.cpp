#include "text/TextRules.h"

#include "library/CourseDocument.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace TextRules {

namespace {
// The page's document margin on either side, and a little room for the vertical scroll bar.
constexpr int pageAllowance = 42;
} // namespace

QString dropBreaks(const QString& html)
{
    static const QRegularExpression breakBefore(QStringLiteral("<br/?>\\s*<(pre|img)"));
    return QString(html).replace(breakBefore, QStringLiteral("<\\1"));
}

int fittedWidth(int naturalWidth, int pageWidth)
{
    if (naturalWidth < 0) return -1;
    return qMin(pageWidth - pageAllowance, naturalWidth);
}

QSize naturalSize(const QString& path)
{
    // The reader asks the format's header for the size; the picture itself is not decoded.
    QImageReader reader(path);
    const QSize size = reader.size();
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

int naturalWidth(const QString& path)
{
    const QSize size = naturalSize(path);
    return size.isValid() ? size.width() : -1;
}

int fittedHeight(QSize natural, int fittedWidth)
{
    if (!natural.isValid() || fittedWidth <= 0) return -1;
    return int(qint64(natural.height()) * fittedWidth / natural.width());
}

QString localPicture(const QUrl& address, const QString& picturesFolder)
{
    QString path;
    if (address.isLocalFile())
        path = address.toLocalFile();
    else if (address.scheme().isEmpty() && address.host().isEmpty())
        path = address.path();
    else
        return {};
    // Pages name their pictures by absolute paths (the folder's path stands for "/img"); a relative one is
    // refused, not taken from the folder.
    if (!QDir::isAbsolutePath(path)) return {};
    return CourseDocument::pictureInFolder(picturesFolder, path);
}

} // namespace TextRules
