#pragma once

#include <QDir>
#include <QFrame>
#include <QPixmap>
#include <QRect>
#include <QString>

// An audio lesson's picture: the picture itself in a centred square over a blurred copy that fills the
// player area.
class MImage : public QFrame
{
    Q_OBJECT
public:
    explicit MImage(QWidget* parent = nullptr);

    // The pictures folder of the open course.
    void SetFolder(const QDir& folder);
    // Shows the picture at this path inside the folder, or hides when there is none or it does not load.
    // An empty path hides and forgets the last one.
    void SetPicture(const QString& path);
    // The path last asked for, whether it loaded or not.
    QString Path() const { return path; }
    const QPixmap& Picture() const { return picture; }
    const QPixmap& Blurred() const { return blurred; }

    // Where the blurred copy goes in an area of this size: a little wider and taller than the longer
    // side, so its faded edges fall outside.
    static QRect BlurredRect(const QSize& area);
    // Where the picture goes: a centred square two thirds of the shorter side.
    static QRect PictureRect(const QSize& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDir folder;
    QString path;
    QPixmap picture;
    QPixmap blurred;
};
