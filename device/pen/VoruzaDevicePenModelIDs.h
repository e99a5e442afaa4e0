#pragma once

// Model identifiers that the vendor plug-ins report for the two styli without pressure; the stylus layer
// compares against exactly these.
inline constexpr const char* kSTYStylusKnownModelIDNoPressurePencil = "VoruzaDevicePenModelNoPressurePencil";
inline constexpr const char* kSTYStylusKnownModelIDNoPressureScript = "VoruzaDevicePenModelNoPressureScript";
