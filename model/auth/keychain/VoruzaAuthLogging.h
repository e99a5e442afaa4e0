#pragma once

#include "model/network/base/VoruzaCommonLogging.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

// The sign-in code's logger and its verbose switch. Debug lines go through the kit's shared logger at
// level 7, and only while the switch is on; a token is only ever shown masked.
class VoruzaAuthLogging : public VoruzaCommonLogging {
public:
    VoruzaAuthLogging();

    // Level 3; the switch comes from the user default "keyVoruzaCirraneKitVerboseAuthLogging".
    static std::shared_ptr<VoruzaAuthLogging> sharedLogger();

    bool verboseAuthLogging() const { return verbose_.load(std::memory_order_relaxed); }
    void setVerboseAuthLogging(bool on) { verbose_.store(on, std::memory_order_relaxed); }

    // "..." and the token's last ten characters; "..." alone for a token of ten characters or fewer,
    // which would otherwise be shown whole.
    static std::optional<std::string> displayToken(const std::optional<std::string>& token);

private:
    std::atomic<bool> verbose_{false};
};

// A level-7 sign-in debug line, built only while verbose sign-in logging is on.
#define VORUZA_AUTH_DEBUG(format, ...)                                                                                 \
    do {                                                                                                               \
        if (VoruzaAuthLogging::sharedLogger()->verboseAuthLogging())                                                   \
            VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 7, (format)__VA_OPT__(, ) __VA_ARGS__);                    \
    } while (0)
