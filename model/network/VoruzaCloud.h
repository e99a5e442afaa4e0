#pragma once

#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaCloudServiceSession;

inline constexpr const char VoruzaCloudErrorDomain[] = "VoruzaCloudErrorDomain";

// One deployment of the maker's cloud services the user may use: its identity, one endpoint per service
// type, and the sessions it makes lazily, one per service type.
class VoruzaCloud : public ns::Coding, public std::enable_shared_from_this<VoruzaCloud> {
public:
    static constexpr const char* kArchiveClassName = "VoruzaCloud";

    VoruzaCloud() = default;
    ~VoruzaCloud() override;
    static std::shared_ptr<VoruzaCloud> create() { return std::make_shared<VoruzaCloud>(); }
    static std::shared_ptr<VoruzaCloud>
    create(std::string guid, std::string etag, std::string name, std::string description, std::string region,
           std::uint64_t version, std::optional<ns::URL> logoURL,
           const std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr>& endpoints,
           const ns::DictionaryPtr& parameters);

    const std::optional<std::string>& GUID() const { return GUID_; }
    void setGUID(std::optional<std::string> guid) { GUID_ = std::move(guid); }
    const std::optional<std::string>& eTag() const { return eTag_; }
    void setETag(std::optional<std::string> etag) { eTag_ = std::move(etag); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::string>& cloudDescription() const { return cloudDescription_; }
    const std::optional<std::string>& region() const { return region_; }
    const std::optional<ns::URL>& logoURL() const { return logoURL_; }
    std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr>& endpoints() { return endpoints_; }
    const std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr>& endpoints() const { return endpoints_; }
    const ns::DictionaryPtr& parameters() const { return parameters_; }
    std::uint64_t version() const { return version_; }
    bool isAvailable() const { return available_; }
    void setAvailable(bool available) { available_ = available; }
    bool isPrivateCloud() const { return privateCloud_; }
    void setPrivateCloud(bool privateCloud) { privateCloud_ = privateCloud; }
    bool isQuotaEnabled() const { return quotaEnabled_; }
    const std::map<VoruzaCloudServiceType, std::shared_ptr<VoruzaCloudServiceSession>>& sessions() const
    {
        return sessions_;
    }

    // Equal GUIDs (a cloud without one equals none).
    bool isEqual(const VoruzaCloud& other) const;
    // Equal, with equal etags (both present) and versions.
    bool isStrictlyEqual(const VoruzaCloud& other) const;
    // Shares the endpoints and sessions of this cloud in tables of its own.
    std::shared_ptr<VoruzaCloud> copy() const;

    // Made on first use through the registered session class of the type; nullptr for a type without one.
    std::shared_ptr<VoruzaCloudServiceSession> sessionForService(VoruzaCloudServiceType type);
    void setUpService(VoruzaCloudServiceType type);
    void tearDownService(VoruzaCloudServiceType) {}
    std::set<std::string> cacheIDsForAllServices() const;
    void removeAllServices();

    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& description, ns::ErrorPtr* error = nullptr);
    static std::optional<std::string> uriForKey(const std::vector<std::string>& keys, const ns::Value& features);
    void setServiceType(VoruzaCloudServiceType type, const std::string& name, const std::optional<std::string>& uri);

    std::string description() const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return copy(); }
    static std::shared_ptr<VoruzaCloud> decode(ns::KeyedUnarchiver& coder);
    // Lets the keyed unarchiver make clouds and endpoints.
    static void registerArchiveClasses();

private:
    std::optional<std::string> GUID_;
    std::optional<std::string> eTag_;
    std::optional<std::string> name_;
    std::optional<std::string> cloudDescription_;
    std::optional<std::string> region_;
    std::optional<ns::URL> logoURL_;
    std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr> endpoints_;
    ns::DictionaryPtr parameters_ = ns::Dictionary::create();
    std::uint64_t version_ = 1;
    bool available_ = false;
    bool privateCloud_ = false;
    bool quotaEnabled_ = false;
    std::map<VoruzaCloudServiceType, std::shared_ptr<VoruzaCloudServiceSession>> sessions_;
};
using VoruzaCloudPtr = std::shared_ptr<VoruzaCloud>;
