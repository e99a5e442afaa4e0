#pragma once

namespace desktop {

// The program links SDL through the forwarders of SdlOnDemand.cpp: SDL and its tree of libraries (audio, codecs,
// Wayland, D-Bus) are opened at its first call, not at the program's start, so a headless launch never maps them.
// Starts opening SDL ahead, after the libraries asked for ahead before it, for a launch that is about to open a
// window.
void loadSdlAhead();

} // namespace desktop
