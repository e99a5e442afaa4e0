#pragma once

#include <string>

// Checks against the machine's model identifier ("iPad4,2"), which the host and tests set.
struct VoruzaDevicePlatform {
    static std::string platform();
    // "iPad3" with 1, 2 or 3: the third-generation tablet, where the maker's pen is not used.
    static bool isIPad3();
    // "iPad4" with 4 or 5.
    static bool isIPadMiniRetina();
    // "iPad4" with 1 or 2.
    static bool isIPadAir();
};
