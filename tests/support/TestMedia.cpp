/*
 * Builds media for tests: Make has ffmpeg encode a generated picture and tone, and Wrap writes a
 * header followed by such a file's bytes, whole or cut short. Header lays out the block that Wrap
 * puts in front, and Identifier derives 12-byte values that fit its two identifier fields.
 */
#include "support/TestMedia.h"

#include <QDebug>
#include <QFile>
#include <QProcess>

bool TestMedia::Make(const QString& path, const Clip& clip)
{
    const QString seconds = QString::number(clip.seconds);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    if (!clip.videoSize.isEmpty())
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3")
                    .arg(clip.videoSize)
                    .arg(clip.frameRate)
                    .arg(seconds);
    if (clip.sampleRate > 0)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                    .arg(clip.sampleRate)
                    .arg(seconds);
    // ffmpeg applies options to the next file named, so the encoder options have to follow both
    // inputs and precede the output path.
    if (!clip.videoSize.isEmpty())
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("veryfast") << QStringLiteral("-g") << QString::number(clip.keyInterval)
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (!clip.videoSize.isEmpty() && !clip.videoBitrate.isEmpty())
        args << QStringLiteral("-b:v") << clip.videoBitrate;
    if (clip.sampleRate > 0)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac")
             << QString::number(clip.channels);
    if (clip.faststart) args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    args << path;

    QProcess ffmpeg;
    // ffmpeg reports errors on its error channel; merged, they are part of what readAll returns
    // for the warning.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        qWarning() << "ffmpeg failed:" << args << ffmpeg.readAll();
        return false;
    }
    return true;
}

QByteArray TestMedia::Header(int kind, const QByteArray& lid, const QByteArray& entryId)
{
    QByteArray header(kind % 2 == 0 ? 186 : 184, '\0');
    header[0] = char(kind);
    // Kind 3 has lid in bytes 1 to 12 and entryId in 13 to 24; kind 2 has them in 3 to 14 and 15
    // to 26. Kind 0 gets neither and stays zero.
    const int at = kind == 1 || kind == 3 ? 1 : kind == 2 ? 3 : -1;
    if (at >= 0) {
        // Both identifiers need at least 12 bytes: a shorter one would replace 12 bytes with fewer
        // and shrink the header.
        header.replace(at, 12, lid.left(12));
        header.replace(at + 12, 12, entryId.left(12));
    }
    return header;
}

bool TestMedia::Wrap(const QString& stream, const QString& target, int kind, const QByteArray& lid,
                     const QByteArray& entryId, qint64 limit)
{
    QFile in(stream);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "cannot wrap" << stream << "into" << target;
        return false;
    }
    // A limit beyond the end gives the whole stream, and 0 leaves the header alone.
    const QByteArray body = limit < 0 ? in.readAll() : in.read(limit);
    return out.write(Header(kind, lid, entryId)) >= 0 && out.write(body) == body.size();
}

QByteArray TestMedia::Identifier(int seed)
{
    QByteArray id(12, '\0');
    // Seed 1 gives 42, 53, 64 and so on. Just the low byte is kept, so seeds 256 apart give the
    // same identifier.
    for (int i = 0; i < 12; ++i)
        id[i] = char((seed * 37 + i * 11 + 5) & 0xff);
    return id;
}
