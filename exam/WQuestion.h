#pragma once

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class LImage;
class QAbstractButton;
class QButtonGroup;
class QDir;
class QRandomGenerator;

// One question of an exam: its text, its picture if it has one, and its options in shuffled grid cells.
class WQuestion : public QWidget
{
    Q_OBJECT
public:
    // number is 1-based; the options take their cells from random.
    WQuestion(const QJsonObject& question, int number, const QDir& picturesFolder, QRandomGenerator& random,
              QWidget* parent = nullptr);

    // No option selected.
    void ClearAnswer();
    // The index in "opts" of the selected option; -1 when unanswered.
    int Chosen() const;

    const QByteArray& Id() const { return id; }
    QButtonGroup* Answers() const { return answers; }
    LImage* Image() const { return image; }

protected:
    // Draws the style sheet's border between questions, which a plain widget subclass leaves out.
    void paintEvent(QPaintEvent* event) override;
    // A click anywhere on an option, its text included, chooses it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QByteArray id;
    QButtonGroup* answers;
    LImage* image = nullptr;
    QHash<QObject*, QAbstractButton*> optionButtons; // each option's cell and text, to its button
};
