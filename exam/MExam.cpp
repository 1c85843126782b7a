/*
 * Runs an exam as a chain of states on one scrolling page. Show builds the page and offers either
 * the start button or the rest of a retake wait. start leads to begin, for some exams only after
 * StartRequested has been answered through Answered. The attempt ends in finish, reached from the
 * end button, its dialog or tick, and is graded there. running and asking decide which of these
 * calls still count, and the start of a wait goes to MetaStore so that a later Show can resume it.
 */
#include "exam/MExam.h"

#include "app/UploadRecords.h"
#include "exam/BLoad.h"
#include "exam/ExamRules.h"
#include "exam/WQuestion.h"
#include "library/CourseDocument.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "widgets/WDialog.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QLabel>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The foot of the page the floating countdown and panel button take: 34 pixels high, 14 above the edge.
constexpr int overlayBand = 48;
// The # selectors match object names given in build and in WQuestion, so a renamed widget loses
// its look without any error.
const char* const contentStyle =
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: 13px;}"
    "QRadioButton::indicator::unchecked {border: 2px solid #AAA}QRadioButton::indicator::checked {border: "
    "2px "
    "solid #AAA}QGroupBox {border: 0}BLoad {background: #409; border-radius: 5px}BLoad QLabel {color: #FFF; "
    "font-weight: bold}#question {border-top: 1px dotted #666}#image {border: 1px solid #999}#feature "
    "{color: "
    "#555; font-weight: bold; padding-top: 10px; font-size: 14px;}#result {font-size: 14px; font-weight: "
    "bold}#error {color: #B05; font-size: 14px; font-weight: bold}#head {background: #EEE; border-radius: "
    "3px}";
constexpr int secondMs = 1000;

// name picks the rule in contentStyle. The explicit hide keeps the label hidden when the page
// around it is shown.
QLabel* hiddenLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->hide();
    return label;
}
} // namespace

MExam::MExam(QWidget* parent) : QScrollArea(parent), clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setStyleSheet(QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // The page follows the interface; questions and options keep the direction of their own text.
    setLayoutDirection(Settings::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    // Dragging with the left button scrolls the page, and a flick goes on moving it after the
    // release.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

    // A child of the scroll area and not of content, so it stays in place while the page scrolls
    // and outlives each rebuild.
    timer = new QLabel(QStringLiteral("00:00:00"), this);
    timer->setObjectName(QStringLiteral("timer"));
    timer->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; "
                                        "font-weight: bold; border-radius: 3px"));
    timer->setFixedHeight(34);
    timer->setContentsMargins(15, 0, 15, 0);
    timer->hide();
}

// Takes effect at the next build: questions already made have read their pictures from the old
// folder.
void MExam::SetFolder(const QDir& value)
{
    folder = value;
}

void MExam::Forget()
{
    if (running) return;
    timer->hide();
    // takeWidget hands ownership back, so the page must delete the widget itself. Every label,
    // button, question and timer made in build goes with it, which is why the pointers below are
    // cleared.
    if (content) takeWidget()->deleteLater();
    content = questionsBox = nullptr;
    endButton = startButton = nullptr;
    connectionError = timeOver = result = retake = nullptr;
    attemptTimer = retakeTimer = nullptr;
    questions.clear();
    asking = false;
    // Makes the next Show rebuild the page even for the same id.
    hasExam = false;
}

void MExam::SetClock(const std::function<qint64()>& value)
{
    clock = value;
}

void MExam::Show(const CourseEntry& entry)
{
    // Only the id is compared and entry is not copied, so its other changes are not taken up here.
    // The wait, the result and a pending request stay as they are.
    if (hasExam && entry.id == exam.id) {
        clearAnswers();
        show();
        return;
    }
    timer->hide();
    if (content) takeWidget()->deleteLater();
    running = false;
    // An answer still on its way for the previous exam is dropped by Answered from here on.
    asking = false;
    exam = entry;
    hasExam = true;
    setAccessibleName(entry.title);
    build();
    connect(endButton, &BLoad::Clicked, this, &MExam::askToFinish);
    connect(startButton, &BLoad::Clicked, this, &MExam::start);
    // With a wait of 10 minutes begun at 1000 and the clock at 1240, 600 + 1000 - 1240 leaves 360
    // seconds. A wait of 0 gives 0 and so the start button.
    const qint64 remaining = ExamRules::remainingWait(MetaStore::Number(exam.id), exam.wait, clock());
    show();
    // Without questions there is nothing to attempt: the head alone.
    if (questions.isEmpty()) return;
    if (remaining < 1)
        startButton->show();
    else
        countdown(remaining);
}

// Needs exam and folder to be set. The parts that depend on the state start hidden, and Show,
// begin and finish reveal them. Options are shuffled here, so a retake on the same page keeps
// their places.
void MExam::build()
{
    content = new QWidget;
    content->setStyleSheet(QLatin1String(contentStyle));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);

    auto* head = new QWidget(content);
    head->setObjectName(QStringLiteral("head"));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(20, 20, 20, 20);
    headLayout->setSpacing(0);
    // The title is the publisher's plain text inside the page's own markup.
    auto* title = new QLabel(QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: "
                                            "center'>") +
                                 exam.title.toLower().toHtmlEscaped() + QStringLiteral("</div>"),
                             head);
    title->setWordWrap(true);
    headLayout->addWidget(title);
    const QString conditions =
        ExamRules::conditionsText(exam.passed, exam.prerequisite, exam.mark, exam.time, exam.wait);
    if (!conditions.isEmpty()) {
        auto* feature = new QLabel(
            QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>") +
                CourseDocument::directionMark(Settings::get().ltr) + conditions + QStringLiteral("</div>"),
            head);
        feature->setObjectName(QStringLiteral("feature"));
        feature->setWordWrap(true);
        headLayout->addWidget(feature);
    }
    layout->addWidget(head);

    // How the attempt ended stands right under the head, where the page opens after it, so it is read
    // before the answers are reviewed and never needs scrolling to.
    timeOver = hiddenLabel(tr("› زمان آزمون پایان یافت."), "error", content);
    layout->addWidget(timeOver);
    result = hiddenLabel(QString(), "result", content);
    layout->addWidget(result);

    questionsBox = new QWidget(content);
    auto* questionsLayout = new QVBoxLayout(questionsBox);
    questionsLayout->setContentsMargins(0, 0, 0, 0);
    questionsLayout->setSpacing(0);
    questions.clear();
    QRandomGenerator& random = *QRandomGenerator::global();
    const QJsonArray items = exam.questions;
    for (int i = 0; i < items.size(); ++i) {
        auto* question = new WQuestion(items.at(i).toObject(), i + 1, folder, random, questionsBox);
        questionsLayout->addWidget(question);
        questions << question;
    }
    // The dotted line goes between questions, not above the first.
    if (!questions.isEmpty()) questions.first()->setObjectName(QString());
    questionsBox->hide();
    layout->addWidget(questionsBox);

    endButton = new BLoad(tr("End Exam"), content);
    endButton->hide();
    layout->addWidget(endButton);
    startButton = new BLoad(tr("Start Exam"), content);
    startButton->hide();
    layout->addWidget(startButton);
    layout->addSpacing(5);

    connectionError = hiddenLabel(tr("› ارتباط با سرور برقرار نشد."), "error", content);
    layout->addWidget(connectionError);
    retake = hiddenLabel(QString(), "error", content);
    layout->addWidget(retake);
    layout->addStretch();
    // The countdown and the panel button float over the page's foot: the page ends below them, so its last
    // control scrolls clear of both.
    layout->addSpacing(overlayBand);

    // Both timers belong to content and end with it. Only the retake timer is connected here;
    // begin connects this one for each timed attempt.
    attemptTimer = new QTimer(content);
    attemptTimer->setTimerType(Qt::VeryCoarseTimer);
    attemptTimer->setInterval(secondMs);
    retakeTimer = new QTimer(content);
    retakeTimer->setTimerType(Qt::VeryCoarseTimer);
    retakeTimer->setInterval(secondMs);
    connect(retakeTimer, &QTimer::timeout, this, &MExam::refresh);

    setWidget(content);
}

void MExam::clearAnswers()
{
    for (WQuestion* question : qAsConst(questions))
        question->ClearAnswer();
}

// A passed or offline exam begins at once. An online one not yet passed waits for Answered.
void MExam::start()
{
    if (exam.passed || !exam.online) {
        begin();
        return;
    }
    // Set before the signal goes out, so an answer given directly from within the emit is accepted
    // too.
    asking = true;
    startButton->SetBusy(true);
    connectionError->hide();
    emit StartRequested(exam.id);
}

void MExam::Answered(const QByteArray& examId, int error, int wait)
{
    if (!asking || !hasExam || examId != exam.id) return;
    // The request is closed before the check for a hidden page, so the button is no longer busy
    // when the user comes back.
    asking = false;
    startButton->SetBusy(false);
    // The user went on to another entry meanwhile: an attempt must not start where nobody sees it.
    if (isHidden()) return;
    if (error != 0) {
        connectionError->show();
    } else if (wait == 0) {
        begin();
    } else {
        // The stored start is set back to fit the service's figure: with a wait of 10 minutes and
        // 200 seconds left it is 400 seconds ago, from which remainingWait gets 200 again.
        MetaStore::SetPosition(exam.id, ExamRules::serverWaitStart(clock(), exam.wait, wait));
        countdown(wait);
    }
}

void MExam::begin()
{
    clearAnswers();
    running = true;
    // Removes the green that finish gave the right options after a pass, which would give them
    // away in a new attempt.
    questionsBox->setStyleSheet(QString());
    questionsBox->show();
    result->hide();
    timeOver->hide();
    endButton->show();
    startButton->hide();
    // A time of 0 means no limit: the attempt timer stays stopped and only the user ends the
    // attempt.
    if (exam.time == 0) return;
    timer->setText(ExamRules::timerText(qint64(exam.time) * 60));
    timer->adjustSize();
    timer->show();
    timer->raise();
    // Without this a second attempt would connect tick again and each second would count twice.
    attemptTimer->disconnect();
    attemptCount = exam.time * 60;
    connect(attemptTimer, &QTimer::timeout, this, &MExam::tick);
    attemptTimer->start();
}

// Shows the count before lowering it. With a time of 1, the first tick shows 00:01:00 again, and
// the 61st shows 00:00:00, brings the count to -1 and ends the attempt.
void MExam::tick()
{
    timer->setText(ExamRules::timerText(attemptCount));
    timer->adjustSize();
    --attemptCount;
    if (attemptCount == -1) {
        // Shown here because finish serves the other endings too and leaves this label alone.
        timeOver->show();
        finish();
    }
}

void MExam::askToFinish()
{
    if (!running) return;
    int unanswered = 0;
    for (const WQuestion* question : qAsConst(questions))
        if (question->Chosen() < 0) ++unanswered;
    if (unanswered == 0) {
        finish();
        return;
    }
    // One dialog at a time: a visible one is kept, a closed one is replaced so that the number of
    // unanswered questions is current. The QPointer turns null once the dialog is gone.
    if (finishQuestion) {
        if (finishQuestion->isVisible()) return;
        finishQuestion->deleteLater();
    }
    finishQuestion = new WDialog(this);
    finishQuestion->Button(tr("Back"));
    // The attempt timer runs on behind the dialog, so time may end the attempt first; finish then
    // ignores this button.
    finishQuestion->Button(tr("End Anyway"), [this] { finish(); });
    finishQuestion->Message(tr("Exam Unanswered %1.").arg(unanswered), true);
}

void MExam::finish()
{
    // The first ending wins, and a later call must not grade or report the attempt again.
    if (!running) return;
    running = false;
    // The time ran out while the question was open: it has nothing left to ask.
    if (finishQuestion) finishQuestion->close();
    attemptTimer->stop();
    timer->hide();
    questionsBox->hide();
    result->show();
    endButton->hide();
    // The attempt may end anywhere in a long exam (at its foot with "End exam", or wherever the user was
    // reading when the time ran out): back to the head, with the result under it.
    QScroller::scroller(viewport())->stop();
    // The scroller is stopped first, since a flick still under way would carry the page away from
    // the top again.
    verticalScrollBar()->setValue(0);

    int correct = 0;
    QVector<UploadRecords::Answer> answers;
    for (const WQuestion* question : qAsConst(questions)) {
        const int chosen = question->Chosen();
        // Option 0 in the data is the right one; Chosen gives that index whatever cell the option
        // was shuffled into. Unanswered questions are left out of answers but still count in the
        // total: 7 right, 1 wrong and 2 open make 70 percent with 8 answers.
        if (chosen == 0) ++correct;
        if (chosen >= 0) answers.append({question->Id(), chosen});
    }
    const int count = questions.size();
    const bool failed = !ExamRules::passes(correct, count, exam.mark);
    const bool passedBefore = exam.passed;
    // A failed retake never takes a pass back; the result says so under the failure.
    result->setText(ExamRules::resultText(correct, count, !failed) +
                    (failed && passedBefore
                         ? QStringLiteral("<div>") + tr("Exam Pass Kept.") + QStringLiteral("</div>")
                         : QString()));
    if (failed) {
        // Only an exam never passed has to wait. The start of the wait is stored before the
        // countdown, so closing the program does not shorten or lose it.
        if (!passedBefore && exam.wait != 0) {
            MetaStore::SetPosition(exam.id, clock());
            countdown(qint64(exam.wait) * 60);
        } else {
            startButton->show();
        }
    } else {
        // WQuestion names the label of option 0 "answer", so this colours the right option of each
        // question.
        questionsBox->setStyleSheet(QStringLiteral("#answer {color: #098}"));
        questionsBox->show();
    }
    // Reports a first pass of any exam and also the failures of an online one. Once passed,
    // further attempts change and send nothing.
    if (!passedBefore && (!failed || exam.online)) {
        // Updated before the signal, so receivers get the new state and start no longer asks the
        // service after a pass.
        exam.passed = !failed;
        const UploadRecords::Built record = UploadRecords::ExamResultPayload(exam.id, correct, answers);
        if (record.Valid()) emit Finished(exam, record.bytes, !failed);
    }
}

void MExam::countdown(qint64 seconds)
{
    startButton->hide();
    retake->show();
    retakeCount = seconds;
    // Started before the first refresh, so a wait of one second ends at once and stays ended.
    retakeTimer->start();
    // Shows the time at once instead of after the first second.
    refresh();
}

// Works on the value before lowering it: from 3, the direct call shows 3, the first tick shows 2,
// and the second finds 1 and ends the wait.
void MExam::refresh()
{
    retake->setText(tr("› شرکت مجدد در آزمون پس از: %1").arg(ExamRules::retakeText(retakeCount)));
    const qint64 before = retakeCount--;
    if (before > 1) return;
    retakeTimer->stop();
    // The page returns to its state before an attempt, with the start button as the way on.
    result->hide();
    timeOver->hide();
    retake->hide();
    startButton->show();
}

void MExam::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // No layout holds the timer, so it is moved by hand: at a height of 600 its top is at 552, and
    // its 34 pixels leave 14 below.
    timer->move(18, height() - overlayBand);
}
