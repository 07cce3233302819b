// The test of whether bwrap can make a sandbox here, started early (while
// the window is built) so that the engine finds its answer ready when it
// decides whether web processes run sandboxed.
#pragma once

#include <string>

namespace platform {

// Whether bwrap and xdg-dbus-proxy are installed; `why` says which is not.
bool SandboxInstalled(std::string* why);
// Starts the test in the background, once; nothing when the sandbox's
// programs are not installed.
void StartSandboxProbe();
// Whether bwrap could make a sandbox: the answer of the test started early
// (waited for if it still runs), or of a test run now. `why` says why not.
bool SandboxProbeSucceeds(std::string* why);

}  // namespace platform
