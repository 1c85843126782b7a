#pragma once

#include <QByteArray>
#include <QString>

// Real media made with FFmpeg's test sources, and media files in the player's stored form.
class TestMedia
{
public:
    struct Clip
    {
        double seconds = 4;
        QString videoSize = QStringLiteral("320x240"); // empty: no video stream
        int frameRate = 30;
        int keyInterval = 30;
        QString videoBitrate;   // e.g. "4M"; empty: the encoder's default quality
        int sampleRate = 48000; // 0: no audio stream
        int channels = 2;
        bool faststart = true;
    };

    // H.264 + AAC in MP4 (index at the front unless faststart is off). False, with a warning, when
    // ffmpeg fails.
    static bool Make(const QString& path, const Clip& clip);

    // The 184-byte kind-3 header (kinds 0 to 3 with their lengths and identification offsets).
    static QByteArray Header(int kind, const QByteArray& lid, const QByteArray& entryId);

    // header + the first `limit` bytes of the stream (all when negative) into target.
    static bool Wrap(const QString& stream, const QString& target, int kind, const QByteArray& lid,
                     const QByteArray& entryId, qint64 limit = -1);

    // 12 bytes from a number, for identifiers that differ per test.
    static QByteArray Identifier(int seed);
};
