#pragma once

#include <QFrame>
#include <QString>

// A searchable row of the side panel: a segment or an entry of a course's contents.
class WSearch : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    // Shows or hides the row for a lower-cased search text; true when it matches.
    virtual bool Search(const QString& text) = 0;

    QString name;        // lower-cased search copy of "name"
    QString description; // lower-cased search copy of "desc", markup included
};
