#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/urls/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Schema ids of service URLs.
inline constexpr const char VoruzaStorageSessionFileServiceTag[] = "files";
inline constexpr const char VoruzaStorageSessionAssetServiceTag[] = "assets";
inline constexpr const char VoruzaStorageSessionArchiveServiceTag[] = "archive";
inline constexpr const char VoruzaStorageSessionLibraryServiceTag[] = "libraries";
inline constexpr const char VoruzaStorageSessionImageServiceTag[] = "imageservices";
inline constexpr const char VoruzaStorageSessionClipboardServiceTag[] = "clipboard";
inline constexpr const char VoruzaCloudDefaultSchemaId[] = "default";

// Service types: the key of a cloud's endpoints and sessions.
using VoruzaCloudServiceType = std::int64_t;

// One service of a cloud: its type and its base URLs by schema id.
class VoruzaCloudEndpoint : public ns::Coding {
public:
    static constexpr const char* kArchiveClassName = "VoruzaCloudEndpoint";

    VoruzaCloudEndpoint() = default;
    // A null schema id stores under "default"; a null URL stores nothing.
    VoruzaCloudEndpoint(const std::optional<std::string>& schemaId, const std::optional<ns::URL>& serviceURL,
                        VoruzaCloudServiceType serviceType);
    static std::shared_ptr<VoruzaCloudEndpoint> create() { return std::make_shared<VoruzaCloudEndpoint>(); }

    VoruzaCloudServiceType serviceType() const { return serviceType_; }
    void setServiceType(VoruzaCloudServiceType type) { serviceType_ = type; }
    const std::map<std::string, ns::URL>& serviceURLs() const { return serviceURLs_; }
    std::map<std::string, ns::URL>& mutableServiceURLs() { return serviceURLs_; }

    // A null schema id raises an invalid-argument exception; a null URL stores nothing.
    void addServiceSchemaId(const std::optional<std::string>& schemaId, const std::optional<ns::URL>& serviceURL);

    std::shared_ptr<VoruzaCloudEndpoint> copy() const { return std::make_shared<VoruzaCloudEndpoint>(*this); }
    // Same type, same number of URLs, and for each schema id a URL of the same path.
    bool isEqual(const VoruzaCloudEndpoint& other) const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return copy(); }
    static std::shared_ptr<VoruzaCloudEndpoint> decode(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

private:
    VoruzaCloudServiceType serviceType_ = 0;
    std::map<std::string, ns::URL> serviceURLs_;
};
using VoruzaCloudEndpointPtr = std::shared_ptr<VoruzaCloudEndpoint>;
