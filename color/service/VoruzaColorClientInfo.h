#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The colour-theme client's settings: the base URL of the service's version 2 interface, the value sent
// as "x-api-key" and the identity environment. One shared instance per process.
class VoruzaColorClientInfo {
public:
    // Made on first call, with the host of the settings file.
    static std::shared_ptr<VoruzaColorClientInfo> sharedInstance();
    // The settings file's base URL of the service (it ends in "/api/v2/").
    static std::string configuredHost();

    std::string voruzaColorHost() const;
    void setVoruzaColorHost(std::string host);
    std::string voruzaColorRESTApiKey() const;
    void setVoruzaColorRESTApiKey(std::string key);
    std::int64_t voruzaColorEnvironment() const;
    void setVoruzaColorEnvironment(std::int64_t environment);

private:
    mutable std::mutex mutex_;
    std::string host_;
    std::string apiKey_;
    std::int64_t environment_ = 0;
};
