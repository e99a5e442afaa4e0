#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"

#include <cstdint>
#include <optional>
#include <string>

// The push service a device token is of: its sandbox (0) or production (any other value).
using VoruzaPublishPushTokenType = std::uint64_t;

// The device's registration for the portfolio network's push notices, by the device's vendor identifier. Both
// calls need a signed-in person (401 at once, nothing sent) and answer once, on the main queue; a device without
// a vendor identifier sends nothing and fails. The host registers once it has a token, and unregisters at sign-out.
class VoruzaPublishServices {
public:
    // POST the launch path of the application key: the device, the token only when given, and its type.
    // Successful with whether the network requires a newer program ("upgrade_required"); a reply without it is
    // unsuccessful with the reply and no error.
    static void registerForPushNotificationsWithAppKey(const std::string& appKey,
                                                       const std::optional<std::string>& deviceToken,
                                                       VoruzaPublishPushTokenType tokenType,
                                                       VoruzaPublishCompletion completion);
    // DELETE the device's token; no token (or an empty one) is successful at once, with nothing sent. Successful
    // when the reply's "valid" is 1.
    static void unregisterFromPushNotificationsWithDeviceToken(const std::optional<std::string>& deviceToken,
                                                               VoruzaPublishCompletion completion);
};
