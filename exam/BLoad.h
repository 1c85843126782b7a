#pragma once

#include <QFrame>

class QLabel;
class WLoad;

// A push area with a caption and a spinner that turns while the action it starts is under way.
class BLoad : public QFrame
{
    Q_OBJECT
public:
    explicit BLoad(const QString& caption, QWidget* parent = nullptr);

    // While busy the spinner turns and clicks are ignored.
    void SetBusy(bool busy);
    bool Busy() const { return busy; }
    QLabel* Caption() const { return caption; }
    WLoad* Spinner() const { return spinner; }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool busy = false;
    WLoad* spinner;
    QLabel* caption;
};
