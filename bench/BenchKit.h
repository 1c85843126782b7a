#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

// What the benchmarks share: their figures, made-up courses and a dressed program home.
namespace BenchKit {

// The middle value; 0 for none.
double Median(std::vector<double> values);
// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs();

// A 12-byte identifier in hexadecimal, as contents documents write it: prefix, then n.
QString HexId(int prefix, int n);
// The head of the segment that starts at entry i of a made-up course.
QJsonObject SegmentHead(int i, int entriesPerSegment);

// The resources, the program's look and the database, under XDG_DATA_HOME as set; says what failed.
bool OpenDressed();

} // namespace BenchKit
