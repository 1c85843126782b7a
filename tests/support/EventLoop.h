#pragma once

namespace EventLoop {

// Runs the application's event loop until something quits it, as closing the window does; a guard quits it
// after guardMs. True when the guard had to.
bool RunUntilQuit(int guardMs = 20000);

} // namespace EventLoop
