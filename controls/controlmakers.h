// Hands the shell's control factory the makers of this subsystem's own controls, so views get the
// custom edit (and, as they are built, the custom button and label) instead of the standard ones.
#pragma once

namespace controls {

void InstallControlMakers();

}  // namespace controls
