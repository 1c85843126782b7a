/*
 * Builds one question from its JSON object and keeps track of the chosen option. The constructor
 * lays out the text, the picture and up to four options in shuffled cells, giving each radio
 * button its index in the data as its id. Clicks on an option's cell or text are led to its button
 * by eventFilter through optionButtons. Chosen then reads the id back from the button group, so
 * the shuffle never reaches the grading.
 */
#include "exam/WQuestion.h"

#include "exam/ExamRules.h"
#include "exam/LImage.h"
#include "library/CourseDocument.h"
#include "store/Settings.h"
#include "text/PublisherHtml.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
// Two rows of two cells.
constexpr int maxOptions = 4;

// Questions and options keep the direction of their own words, whatever the interface's: the number stands
// before an English question and the circle before an English option in the Persian interface too.
bool leftToRight(const QString& html)
{
    // A text without words, such as a picture alone, follows the interface. Digits alone count as
    // left to right, since isRightToLeft needs a right-to-left letter.
    const QString words = CourseDocument::plainText(html);
    return words.trimmed().isEmpty() ? Settings::get().ltr : !words.isRightToLeft();
}

QLabel* wrapped(const QString& prefix, const QString& html, const QDir& picturesFolder, QWidget* parent)
{
    // The direction mark comes before the prefix so that the number follows the text's direction
    // too. With the prefix "2. ", "<p>Which?</p>" becomes "<div><p>", the mark, then "2.
    // Which?</p></div>".
    const QString lead = CourseDocument::directionMark(leftToRight(html)) + prefix;
    auto* label = new QLabel(PublisherHtml::Safe(QStringLiteral("<div>") + ExamRules::prefixed(lead, html) +
                                                     QStringLiteral("</div>"),
                                                 picturesFolder.path()),
                             parent);
    label->setWordWrap(true);
    // Set outright, so the label does not guess the format from the text.
    label->setTextFormat(Qt::RichText);
    return label;
}
} // namespace

WQuestion::WQuestion(const QJsonObject& question, int number, const QDir& picturesFolder,
                     QRandomGenerator& random, QWidget* parent)
    : QWidget(parent), id(CourseDocument::readId(question.value(QLatin1String("_id"))))
{
    // The name brings the dotted top border of MExam's style sheet; MExam clears it on the first
    // question.
    setObjectName(QStringLiteral("question"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);
    layout->addWidget(wrapped(QString::number(number) + QStringLiteral(". "),
                              CourseDocument::readString(question.value(QLatin1String("desc"))),
                              picturesFolder, this));

    if (question.contains(QLatin1String("img"))) {
        const QString name =
            CourseDocument::pictureName(CourseDocument::readString(question.value(QLatin1String("img"))));
        // An "img" that yields no name still gets an LImage, whose empty path is not loaded.
        image = new LImage(name.isEmpty() ? QString() : picturesFolder.filePath(name), this);
        image->setObjectName(QStringLiteral("image"));
        layout->addWidget(image, 0, Qt::AlignCenter);
    }

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("answers"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Equal stretch gives both columns the same width, however long the options are.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    answers = new QButtonGroup(this);
    answers->setExclusive(true);
    // All four places are drawn even for fewer options, so two options may land in any two cells
    // and leave the others empty.
    const std::array<int, 4> positions = ExamRules::shuffledPositions(random);
    const QJsonArray options = question.value(QLatin1String("opts")).toArray();
    // Options beyond the fourth have no cell and are left out.
    for (int i = 0; i < options.size() && i < maxOptions; ++i) {
        auto* option = new QWidget(box);
        const QString optionHtml = CourseDocument::readString(options.at(i));
        option->setLayoutDirection(leftToRight(optionHtml) ? Qt::LeftToRight : Qt::RightToLeft);
        auto* row = new QHBoxLayout(option);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* radio = new QRadioButton(option);
        radio->setFixedWidth(20);
        // The id is the index in "opts", not the cell. MExam counts id 0 as right and sends the id
        // in the result record.
        answers->addButton(radio, i);
        row->addWidget(radio);
        QLabel* text = wrapped(QString(), optionHtml, picturesFolder, option);
        // The circle alone says nothing: a screen reader reads the option's words as its name.
        QString words = CourseDocument::plainText(text->text());
        // Removes invisible format characters, among them the direction mark added by wrapped,
        // which do not belong in a spoken name.
        words.remove(QRegularExpression(QStringLiteral("\\p{Cf}")));
        radio->setAccessibleName(words.trimmed());
        // Marks the right option, so that MExam can colour it after a pass.
        if (i == 0) text->setObjectName(QStringLiteral("answer"));
        row->addWidget(text, 1);
        // The label covers much of the cell and gets the mouse events there first, so both are
        // watched and lead to the same button.
        for (QWidget* target : {option, static_cast<QWidget*>(text)}) {
            target->setCursor(Qt::PointingHandCursor);
            target->installEventFilter(this);
            optionButtons.insert(target, radio);
        }
        // Position 1 is row 0, column 1; position 2 is row 1, column 0.
        const int p = positions[size_t(i)];
        grid->addWidget(option, p / 2, p % 2);
    }
    layout->addWidget(box);
}

void WQuestion::ClearAnswer()
{
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this one step.
    answers->setExclusive(false);
    if (QAbstractButton* checked = answers->checkedButton()) checked->setChecked(false);
    answers->setExclusive(true);
}

int WQuestion::Chosen() const
{
    return answers->checkedId();
}

bool WQuestion::eventFilter(QObject* watched, QEvent* event)
{
    // Objects not in the hash give null and are left alone.
    QAbstractButton* button = optionButtons.value(watched);
    if (button && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button->isEnabled()) {
        // A link in the option's text stays a link.
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || !label->hasSelectedText()) button->click();
    }
    // The event is not swallowed, so the cell or label still handles it in its own way.
    return QWidget::eventFilter(watched, event);
}

void WQuestion::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
