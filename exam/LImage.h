#pragma once

#include <QLabel>

// A question's picture: shown at the label's width with the picture's aspect ratio.
class LImage : public QLabel
{
    Q_OBJECT
public:
    // An unreadable file gives an empty picture that keeps the label's size.
    explicit LImage(const QString& path, QWidget* parent = nullptr);

    int PictureWidth() const { return pictureWidth; }
    int PictureHeight() const { return pictureHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int pictureWidth = 0;
    int pictureHeight = 0;
};
