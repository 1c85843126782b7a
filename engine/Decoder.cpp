#include "engine/Decoder.h"

Decoder::Decoder(QObject* parent) : QObject(parent) {}

Decoder::~Decoder() = default;

void Decoder::SetCourse(const QByteArray& packageId, const QDir& storage, const QString&)
{
    lid = packageId;
    folder = storage;
}

void Decoder::Open(WMedia*) {}

void Decoder::Stop(bool)
{
    stop = true;
}

void Decoder::Seek(int, int)
{
    // Ignored: no run has open streams to seek in.
}

bool Decoder::SetPlaying(int)
{
    // Without a run nothing can play.
    return false;
}

void Decoder::SetRate(double factor)
{
    rate = factor;
}

void Decoder::SetGain(double factor)
{
    gain = factor;
}

void Decoder::SetViewSize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
}
