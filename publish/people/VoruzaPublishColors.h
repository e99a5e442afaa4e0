#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <cstdint>

// A grey of `level` / 255 in each component, opaque; the level is not clamped.
[[nodiscard]] ui::Color VoruzaPublishUIColorWithHexGray(long level);
// The colour 0xRRGGBB (the bits above the low 24 ignored) with `alpha` as it is.
[[nodiscard]] ui::Color VoruzaPublishUIColorWithHex(std::uint64_t hex, double alpha);
