#pragma once

#include <QByteArray>
#include <QString>

// Where a course lives: its package and course identifiers (12 bytes each) and its storage folder.
struct CoursePlace
{
    QByteArray lid;
    QByteArray cid;
    QString folder;
};
