/*
 * Hashes the picture one row at a time and gives the digest as lowercase hexadecimal text.
 */
#include "engine/PictureHash.h"

#include <QCryptographicHash>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

QString PictureHash(const AVFrame* frame)
{
    if (frame->format != AV_PIX_FMT_RGB32) return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Rows start linesize bytes apart; the qint64 product keeps large offsets from overflowing.
    for (int y = 0; y < frame->height; ++y)
        hash.addData(reinterpret_cast<const char*>(frame->data[0] + qint64(y) * frame->linesize[0]),
                     frame->width * 4);
    return QString::fromLatin1(hash.result().toHex());
}
