#pragma once

#include "library/WContent.h"

#include <QDir>

// A text page of a course ("txt" or "dls").
class WText : public WContent
{
    Q_OBJECT
public:
    // A record without a row, for code that only reads the values.
    explicit WText(QWidget* parent = nullptr);
    // The row of the contents page for a listed text entry; its pictures live in folder's "data".
    WText(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
          SCourse* page);

    // The page body, with "/img" standing for the course's pictures folder.
    QString html;
};
