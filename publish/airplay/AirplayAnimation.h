#pragma once

// Whether a change of the slideshow's views plays out on the clock or lands at once.
enum class AirplayAnimation { Immediate, Animated };
