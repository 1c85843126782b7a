#pragma once

#include <QString>

class Settings;

// What a playback run reads of the user's preferences. The interface thread copies it at each Open, so no
// engine thread reads the settings record while the settings page may be writing it; a change made during
// a run reaches the engine only through its command fields (rate, volume, view size).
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

    static RunSettings From(const Settings& settings);
};
