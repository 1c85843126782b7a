/*
 * Supplies the benchmarks with timing figures and invented course data, and brings up resources,
 * look and database in that order; OpenDressed stops a benchmark early by returning false.
 */
#include "BenchKit.h"

#include "app/Resources.h"
#include "app/Startup.h"
#include "store/Database.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace BenchKit {

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: index 2 of four.
    return values[values.size() / 2];
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString HexId(int prefix, int n)
{
    // Two digits and 22 make 24: HexId(0xb0, 40) is b0, twenty zeros, then 28.
    return QStringLiteral("%1%2").arg(prefix, 2, 16, QLatin1Char('0')).arg(n, 22, 16, QLatin1Char('0'));
}

QJsonObject SegmentHead(int i, int entriesPerSegment)
{
    return QJsonObject{
        {"_id", HexId(0xb0, i)},
        {"type", "seg"},
        {"stat", 1},
        {"name", QStringLiteral("Chapter %1: working with the tools").arg(i / entriesPerSegment)},
        {"desc", QStringLiteral("<p>What this chapter covers, part %1</p>").arg(i)}};
}

bool OpenDressed()
{
    InitResources();
    Startup::DressApplication();
    if (Database::Open()) return true;
    std::fprintf(stderr, "cannot open the database in %s\n", qgetenv("XDG_DATA_HOME").constData());
    return false;
}

} // namespace BenchKit
