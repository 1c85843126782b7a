#pragma once

#include "library/WSearch.h"

#include <QByteArray>

class QLabel;
class WExam;
class WSegment;

// An entry of a course's contents: the row in the side panel and the record the rest of the program reads.
class WContent : public WSearch
{
    Q_OBJECT
public:
    enum Kind
    {
        Media = 0,
        Text = 1,
        Exam = 2
    };

    explicit WContent(int kind, QWidget* parent = nullptr);

    bool Search(const QString& text) override;

    int kind;
    int duration = 0;      // seconds
    QByteArray id;         // 12 bytes
    WExam* gate = nullptr; // exam that must be passed first
    WSegment* segment = nullptr;
    QLabel* descLabel = nullptr;
};
