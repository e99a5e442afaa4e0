#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The identity-service client as the cloud kits call it; the real client is installed at start-up. With
// none installed there is no token and no client id.
class VoruzaAuthIdentityManagementService {
public:
    virtual ~VoruzaAuthIdentityManagementService() = default;

    static std::shared_ptr<VoruzaAuthIdentityManagementService> sharedService();
    static void setSharedService(std::shared_ptr<VoruzaAuthIdentityManagementService> service);

    virtual std::optional<std::string> accessToken() = 0;
    // Sent by every service session as "x-api-key".
    virtual std::optional<std::string> clientID() = 0;
    // 1 QA1, 2 QA2, 3 stage, 4 production, 0 none.
    virtual std::int64_t environment() = 0;
};
