#pragma once

#include "library/CourseContents.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

// How much of a course was watched on this machine, for the course list's "where I left off".
namespace CourseProgress {

// Thousandths of the course's lesson time watched: a lesson played to its end counts whole, any other by
// its kept watched ranges (WatchedRanges::Encoded), never past its length. Lessons of unknown length count
// nothing either way; a course without any reads 0.
int Permille(const CourseContents& contents, const QHash<QByteArray, QByteArray>& watched,
             const QSet<QByteArray>& finished);

} // namespace CourseProgress
