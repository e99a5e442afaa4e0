#include "color/service/VoruzaColorClientInfo.h"

#include "platform/foundation/AppConfiguration.h"

std::shared_ptr<VoruzaColorClientInfo> VoruzaColorClientInfo::sharedInstance()
{
    static const std::shared_ptr<VoruzaColorClientInfo> instance = [] {
        auto info = std::make_shared<VoruzaColorClientInfo>();
        info->setVoruzaColorHost(configuredHost());
        return info;
    }();
    return instance;
}

std::string VoruzaColorClientInfo::configuredHost()
{
    return ns::AppConfiguration::stringForKey(ns::AppConfiguration::kColorThemeServiceURL);
}

std::string VoruzaColorClientInfo::voruzaColorHost() const
{
    std::lock_guard lock(mutex_);
    return host_;
}

void VoruzaColorClientInfo::setVoruzaColorHost(std::string host)
{
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

std::string VoruzaColorClientInfo::voruzaColorRESTApiKey() const
{
    std::lock_guard lock(mutex_);
    return apiKey_;
}

void VoruzaColorClientInfo::setVoruzaColorRESTApiKey(std::string key)
{
    std::lock_guard lock(mutex_);
    apiKey_ = std::move(key);
}

std::int64_t VoruzaColorClientInfo::voruzaColorEnvironment() const
{
    std::lock_guard lock(mutex_);
    return environment_;
}

void VoruzaColorClientInfo::setVoruzaColorEnvironment(std::int64_t environment)
{
    std::lock_guard lock(mutex_);
    environment_ = environment;
}
