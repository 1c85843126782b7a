#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QPushButton;

// Overlay that explains a failure with an icon, a translated message and the buttons that remedy it.
class MError : public QFrame
{
    Q_OBJECT
public:
    enum Button
    {
        Help = 1,
        Support = 2,
        Retry = 4,
        Redownload = 8,
        GoToExam = 16,
        RetryCourse = 32
    };

    struct Message
    {
        QString text;        // translated, with its arguments filled in
        int buttons = 0;     // Button flags
        QString helpCaption; // translated; empty: no help button
        QString helpPath;    // under the help folder
        bool yellow = false;
    };
    // What the overlay shows for a code; code 0 has no message.
    static Message Describe(int code, int value, const QString& text);

    explicit MError(QWidget* parent = nullptr);

    void Show(int code, int value = 0, const QString& text = QString());

    QPushButton* RedownloadButton() const { return redownload; }
    QPushButton* RetryButton() const { return retry; }
    QPushButton* RetryCourseButton() const { return retryCourse; }
    QPushButton* GoToExamButton() const { return goToExam; }
    QPushButton* SupportButton() const { return support; }
    QPushButton* HelpButton() const { return help; }
    QLabel* Text() const { return label; }
    bool ShowsYellowIcon() const { return yellowShown; }

private:
    QPixmap red;
    QPixmap yellowIcon;
    QLabel* icon;
    QLabel* label;
    QWidget* foot;
    QWidget* buttons;
    QPushButton* redownload;
    QPushButton* retry;
    QPushButton* retryCourse;
    QPushButton* goToExam;
    QPushButton* support;
    QPushButton* help;
    QString helpPath;
    bool yellowShown = false;
};
