#pragma once

#include "library/CourseContents.h"

#include <QTextBrowser>
#include <QVector>

class TextPictures;

// The text page: an entry's HTML as a document under its title, every picture centred on a line of its
// own and fitted to the page width, never enlarged. Only pictures of the course's pictures folder load,
// decoded at their shown size off the interface thread, and only web and mail links open (in the browser).
class MText : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MText(QWidget* parent = nullptr);

    // The open course's pictures folder: the one place pictures load from.
    void SetFolder(const QString& picturesFolder);
    // Replaces the document with the entry and shows the page.
    void Show(const CourseEntry& entry);

    // Where the document's pictures stand, in order.
    const QVector<int>& Pictures() const { return pictures; }
    // Fits every picture to the page's width.
    void FitPictures();
    // Scrolls by a line, a page or to an end, as the scroll bar's action does.
    void ScrollBy(int sliderAction);
    // What draws the pictures and keeps them decoded.
    TextPictures* Drawer() const { return drawer; }

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void openLink(const QUrl& url);
    QTextDocument* newDocument();
    void replaceDocument(QTextDocument* next);
    // Reads where the pictures stand now: every change of the document may move, split or join fragments.
    void collectPictures(const QTextDocument* document);
    void fitPictures(QTextDocument* document);

    QString folder;
    QVector<int> pictures;
    TextPictures* drawer;
};
