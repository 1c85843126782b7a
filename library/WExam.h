#pragma once

#include "library/WContent.h"

#include <QJsonArray>

// An exam of a course: its settings and questions, and whether the user has passed it.
class WExam : public WContent
{
    Q_OBJECT
public:
    // A record without a row, for code that only reads the values.
    explicit WExam(QWidget* parent = nullptr);
    // The row of the contents page for a listed "exm" entry.
    WExam(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, bool passed, SCourse* page);

    bool passed = false;
    bool prerequisite = false; // later entries open only once this exam is passed
    bool online = false;
    bool running = false; // an attempt is in progress
    int mark = 0;         // percent of correct answers needed
    int wait = 0;         // minutes before another attempt after a failure
    int questionCount = 0;
    QJsonArray questions;
    int time = 0; // minutes allowed; 0 for no limit
};
