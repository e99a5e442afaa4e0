#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <string>

class VoruzaDevicePen;

// The client of the pen clipboard service of the kit's current cloud, as the pen calls it. The cloud
// clipboard installs the real client's factory at start-up; until then every call fails. Callbacks run on
// the main thread.
class VoruzaClipboardDataService {
public:
    using Completed = std::function<void()>;
    using Failure = std::function<void(const ns::ErrorPtr&)>;
    using MatchSuccess = std::function<void(bool)>;
    using Factory = std::function<std::unique_ptr<VoruzaClipboardDataService>()>;

    static constexpr const char* kErrorDomain = "VoruzaClipboardDataService";

    virtual ~VoruzaClipboardDataService() = default;

    // A new client for the current cloud, made by the installed factory (the pen's resetService makes its
    // replacement here too).
    [[nodiscard]] static std::unique_ptr<VoruzaClipboardDataService> create();
    // An empty factory goes back to the client that fails every call.
    static void installFactory(Factory factory);

    // Registers the pen to the signed-in account; the device link it gets is written to the pen.
    virtual void cirraneAccountRegistrationWithPen(const std::shared_ptr<VoruzaDevicePen>& pen,
                                                   const std::string& penName, Completed completed,
                                                   Failure failure) = 0;
    // Whether the pen's owner link is the signed-in account's device link.
    virtual void matchCirraneAccountWithPen(const std::shared_ptr<VoruzaDevicePen>& pen, MatchSuccess success,
                                            Failure failure) = 0;
    virtual void updatePenNameWithPen(const std::shared_ptr<VoruzaDevicePen>& pen, const std::string& penName,
                                      Completed completed, Failure failure) = 0;
};
