#pragma once

#include <QIcon>
#include <QWidget>

class BButton;
class QPushButton;

// Title bar of the frameless main window: the program's name and the window-state buttons.
class WHead : public QWidget
{
    Q_OBJECT
public:
    explicit WHead(QWidget* parent = nullptr);

    void SetPinned(bool pinned);
    void SetWindowState(bool maximised, bool fullScreen);
    // The web site's start page: the help base without its first label and its language suffix.
    static QString SiteAddress(const QString& helpBase);

    BButton* Pin() const { return pin; }
    BButton* Minimise() const { return minimise; }
    BButton* Maximise() const { return maximise; }
    BButton* Normalise() const { return normalise; }
    BButton* FullScreen() const { return full; }
    BButton* Exit() const { return exit; }

private:
    QIcon pinIcon;
    QIcon pinOnIcon;
    QPushButton* title;
    BButton* pin;
    BButton* minimise;
    BButton* maximise;
    BButton* normalise;
    BButton* full;
    BButton* exit;
};
