#pragma once

// Registers the resources compiled into the core library (fonts, icons, translations);
// a static library's resources are otherwise dropped by the linker.
void InitResources();
