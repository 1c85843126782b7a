#pragma once

#include "library/CourseContents.h"

#include <QDir>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class BLoad;
class QLabel;
class QTimer;
class WDialog;
class WQuestion;

// The exam page: the exam's head and conditions, then attempts with shuffled options, a countdown when the
// exam has a time limit, local grading, and the retake wait kept in the metas table across restarts.
class MExam : public QScrollArea
{
    Q_OBJECT
public:
    explicit MExam(QWidget* parent = nullptr);

    // The open course's pictures folder, where question pictures are read from.
    void SetFolder(const QDir& folder);
    // Shows the exam (its passed flag as the window knows it). The exam already shown only has its
    // answers cleared; everything else on the page stays.
    void Show(const CourseEntry& exam);
    // The answer to the start request of the exam examId: the network error (0 for none) and the seconds the
    // service says are left to wait. Ignored unless that exam is still the one shown and asking.
    void Answered(const QByteArray& examId, int error, int wait);
    // A course is opening: the page forgets the exam it showed, whose questions may have changed since.
    void Forget();
    // Seconds since 1970 as the page reads them (tests set their own clock).
    void SetClock(const std::function<qint64()>& clock);

    // True exactly while an attempt runs: the window must not leave the page then.
    bool Running() const { return running; }
    bool Asking() const { return asking; }
    const CourseEntry& Exam() const { return exam; }
    bool HasExam() const { return hasExam; }

    // The page's parts, for the window's tests.
    QLabel* Timer() const { return timer; }
    QWidget* Content() const { return content; }
    QWidget* QuestionsBox() const { return questionsBox; }
    const QList<WQuestion*>& Questions() const { return questions; }
    BLoad* StartButton() const { return startButton; }
    BLoad* EndButton() const { return endButton; }
    QLabel* ConnectionError() const { return connectionError; }
    QLabel* TimeOver() const { return timeOver; }
    QLabel* Result() const { return result; }
    QLabel* Retake() const { return retake; }
    QTimer* AttemptTimer() const { return attemptTimer; }
    QTimer* RetakeTimer() const { return retakeTimer; }

signals:
    // An online exam not yet passed asks the content service before each attempt.
    void StartRequested(const QByteArray& examId);
    // An attempt's result record for the upload queue: after every attempt that passes a not yet passed
    // exam, and after every attempt of an online one that is not yet passed.
    void Finished(const CourseEntry& exam, const QByteArray& record, bool passed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void clearAnswers();
    void start();
    void begin();
    void tick();
    // End clicked: asks first when questions are left unanswered.
    void askToFinish();
    void finish();
    void countdown(qint64 seconds);
    void refresh();

    CourseEntry exam;
    bool hasExam = false;
    QDir folder;
    std::function<qint64()> clock;
    bool running = false;
    bool asking = false;
    int attemptCount = 0;
    qint64 retakeCount = 0;

    QLabel* timer;
    QWidget* content = nullptr;
    QWidget* questionsBox = nullptr;
    QList<WQuestion*> questions;
    BLoad* endButton = nullptr;
    BLoad* startButton = nullptr;
    QLabel* connectionError = nullptr;
    QLabel* timeOver = nullptr;
    QLabel* result = nullptr;
    QLabel* retake = nullptr;
    QTimer* attemptTimer = nullptr;
    QTimer* retakeTimer = nullptr;
    QPointer<WDialog> finishQuestion;
};
