/*
 * Builds one row of name, status text and delete button, and adds the spinner and the error icon
 * only when first needed. Deletion is passed to the page, which decides whether the queue hears of
 * it. Busy() and Error() share the icon: the first hides it, the second may show it again.
 */
#include "downloads/WDownload.h"

#include "downloads/DownloadRules.h"
#include "downloads/SDownloads.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WLoad.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace {
// In pixels, the unit elidedText() measures in.
constexpr int nameWidth = 200;
constexpr int iconSide = 16;
} // namespace

WDownload::WDownload(SDownloads* owner, qint64 rowId, const QByteArray& packageId, const QByteArray& courseId,
                     const QByteArray& mediaId, int variant, qint64 mediaSize, const QString& name)
    : id(rowId), size(mediaSize), low(variant), lid(packageId), cid(courseId), mid(mediaId), page(owner)
{
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    deleteButton = new BButton(QStringLiteral("close"), tr("Delete"), 10, 14);
    row->addWidget(deleteButton);
    connect(deleteButton, &QPushButton::clicked, this, [this] { page->Remove(this); });
    auto* title = new QLabel;
    // Publisher text: shown as it is written, never as markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(TextDirection::isolated(title->fontMetrics().elidedText(name, Qt::ElideRight, nameWidth)));
    title->setToolTip(TextDirection::isolated(name).toHtmlEscaped());
    row->addWidget(title);
    row->addStretch(1);
    status = new QLabel;
    row->addWidget(status);
}

void WDownload::Progress(double fraction)
{
    status->setText(QString::number(DownloadRules::percent(fraction)) + QLatin1Char('%'));
}

void WDownload::Busy(bool busy)
{
    // Hidden for either value of busy, so a retried row loses its old failure mark at once.
    if (errorIcon) errorIcon->hide();
    if (!spinner) {
        spinner = new WLoad(this, 14, 3, 0, QColor(QStringLiteral("#FFF")));
        row->addWidget(spinner);
    }
    spinner->Progress(busy ? 0 : 1);
}

void WDownload::Error(int code, int detail)
{
    // Must come before the icon is shown, because Busy() hides it. With code 404 the row ends up
    // with state 404 and a visible icon; with -1 it keeps the state and returns with the icon
    // hidden.
    Busy(false);
    state = code;
    if (code <= 0) return;
    if (!errorIcon) {
        errorIcon = new QLabel;
        errorIcon->setPixmap(QIcon(QStringLiteral(":/img/error.svg")).pixmap(iconSide, iconSide));
        errorIcon->setContentsMargins(0, 0, 0, 2);
        row->addWidget(errorIcon);
    }
    // Set on every failure, since the icon is reused and the reason may differ.
    errorIcon->setToolTip(DownloadRules::resultToolTip(code, detail));
    errorIcon->show();
}
