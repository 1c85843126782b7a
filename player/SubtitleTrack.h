#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

// A run of a cue's text drawn in bold, italic or both.
struct SubtitleSpan
{
    int start;
    int length;
    bool bold;
    bool italic;
};

struct SubtitleCue
{
    qint64 startMs;
    qint64 endMs;
    QString text; // lines joined by '\n', tags removed, entities decoded, never blank
    QVector<SubtitleSpan> spans;
};

// The cues of a WebVTT or SubRip file, as plain text with its bold and italic runs, ready for a text
// layout over the picture. Reading forgives what files in the wild get wrong: a cue that cannot be read
// is left out and the rest still show.
class SubtitleTrack
{
public:
    // WebVTT when the first line (after a UTF-8 byte order mark) is "WEBVTT", SubRip otherwise.
    static SubtitleTrack Read(const QByteArray& bytes);
    // A 3-hour lesson's file is well under a megabyte; anything this large is not a subtitle file.
    static constexpr qint64 largestBytes = 16 << 20;
    // The file's cues; none when it cannot be read or is far larger than any subtitle file.
    static SubtitleTrack ReadFile(const QString& path);
    // Whether the bytes are UTF-8 throughout, the only encoding subtitle files are taken in: a file saved in
    // an older code page would still give cues, as rows of replacement characters.
    static bool IsUtf8(const QByteArray& bytes);

    bool IsEmpty() const { return cues.isEmpty(); }
    // Sorted by start; cues starting together keep their order in the file.
    const QVector<SubtitleCue>& Cues() const { return cues; }
    // The indices into Cues() of the cues showing at ms (start <= ms < end), in their order in the file.
    void At(qint64 ms, QVarLengthArray<int, 4>& out) const;

private:
    QVector<SubtitleCue> cues;
    // The latest end among cues 0..i: every cue before the first one ending after ms has ended by ms.
    QVector<qint64> latestEnd;
    // The latest end within each group of groupSize cues: a cue over the whole lesson would otherwise make
    // every lookup read every cue since the start.
    static constexpr int groupSize = 32;
    QVector<qint64> groupLatestEnd;
    // Where each cue stood in the file: overlapping cues are drawn in that order.
    QVector<int> filePosition;
};
