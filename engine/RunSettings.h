#pragma once

#include <QString>

// What a playback run reads of the user's preferences. The interface thread copies it into each job, so no
// engine thread reads the settings record while the settings page may be writing it; a change made during
// a run reaches the engine only through its command fields (rate, volume, view size). vlow and pcont are
// read by the job's maker: they choose the file and the starting position.
struct RunSettings
{
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto");
    int arate = 0;
    int amono = 0;
    int aamp = 0;
    int pcache = 2;
    bool pcont = true;
    bool vlow = false;
    bool vgpu = false;
    int vquality = 1;
};
