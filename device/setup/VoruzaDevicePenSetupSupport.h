#pragma once

#include <memory>
#include <string>

class VoruzaDevicePen;
class VoruzaDevicePenManager;

// What the wizard's pages share: the kit's pen manager and connected pen, and its texts.
struct VoruzaDevicePenSetupSupport {
    static std::shared_ptr<VoruzaDevicePenManager> penManager();
    // None without a facade or a pen.
    static std::shared_ptr<VoruzaDevicePen> connectedPen();
    static std::string text(const char* key);
    // The text of the key with the connected pen's short model name in its placeholders (each of `times`).
    static std::string withShortName(const char* key, int times = 1);
};
