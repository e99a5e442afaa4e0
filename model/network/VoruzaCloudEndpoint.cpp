#include "model/network/VoruzaCloudEndpoint.h"

#include "platform/foundation/objects/Exception.h"

#include <mutex>

VoruzaCloudEndpoint::VoruzaCloudEndpoint(const std::optional<std::string>& schemaId,
                                         const std::optional<ns::URL>& serviceURL, VoruzaCloudServiceType serviceType)
    : serviceType_(serviceType)
{
    if (serviceURL) {
        serviceURLs_[schemaId.value_or(VoruzaCloudDefaultSchemaId)] = *serviceURL;
    }
}

void VoruzaCloudEndpoint::addServiceSchemaId(const std::optional<std::string>& schemaId,
                                             const std::optional<ns::URL>& serviceURL)
{
    if (!schemaId) {
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"serviceId"});
    }
    if (serviceURL) {
        serviceURLs_[*schemaId] = *serviceURL;
    }
}

bool VoruzaCloudEndpoint::isEqual(const VoruzaCloudEndpoint& other) const
{
    if (serviceType_ != other.serviceType_ || serviceURLs_.size() != other.serviceURLs_.size()) {
        return false;
    }
    for (const auto& [schemaId, url] : serviceURLs_) {
        auto it = other.serviceURLs_.find(schemaId);
        if (it == other.serviceURLs_.end() || it->second.path() != url.path()) {
            return false;
        }
    }
    return true;
}

void VoruzaCloudEndpoint::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(serviceType_, "service_type");
    auto urls = ns::Dictionary::create();
    for (const auto& [schemaId, url] : serviceURLs_) {
        urls->setObject(ns::Value(url.absoluteString()), schemaId);
    }
    coder.encodeObject(ns::Value(urls), "service_urls");
}

std::shared_ptr<VoruzaCloudEndpoint> VoruzaCloudEndpoint::decode(ns::KeyedUnarchiver& coder)
{
    auto endpoint = create();
    endpoint->serviceType_ = coder.decodeInteger("service_type");
    if (auto urls = coder.decodeValue("service_urls").dictionary()) {
        for (const auto& [schemaId, text] : *urls) {
            if (const std::string* s = text.string()) {
                if (auto url = ns::URL::URLWithString(*s)) {
                    endpoint->serviceURLs_[schemaId] = *url;
                }
            }
        }
    }
    return endpoint;
}

void VoruzaCloudEndpoint::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass(kArchiveClassName,
                                           [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return decode(coder); });
    });
}
