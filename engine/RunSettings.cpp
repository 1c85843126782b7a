/*
 * Copies the settings record field by field; a field added to RunSettings keeps its default until
 * it is copied here too.
 */
#include "engine/RunSettings.h"

#include "store/Settings.h"

RunSettings RunSettings::From(const Settings& s)
{
    RunSettings run;
    run.adevice = s.adevice;
    run.asample = s.asample;
    run.arate = s.arate;
    run.amono = s.amono;
    run.aamp = s.aamp;
    run.pcache = s.pcache;
    run.pcont = s.pcont;
    run.vlow = s.vlow;
    run.vgpu = s.vgpu;
    run.vquality = s.vquality;
    return run;
}
