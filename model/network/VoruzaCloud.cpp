#include "model/network/VoruzaCloud.h"

#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/JSON.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

// A member of the wrong kind counts as absent.
std::optional<std::string> stringMember(const ns::Dictionary& d, const std::string& key)
{
    if (const std::string* s = d.objectForKey(key).string()) {
        return *s;
    }
    return std::nullopt;
}

} // namespace

VoruzaCloud::~VoruzaCloud() = default;

std::shared_ptr<VoruzaCloud>
VoruzaCloud::create(std::string guid, std::string etag, std::string name, std::string description, std::string region,
                    std::uint64_t version, std::optional<ns::URL> logoURL,
                    const std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr>& endpoints,
                    const ns::DictionaryPtr& parameters)
{
    auto cloud = create();
    cloud->GUID_ = std::move(guid);
    cloud->eTag_ = std::move(etag);
    cloud->name_ = std::move(name);
    cloud->cloudDescription_ = std::move(description);
    cloud->region_ = std::move(region);
    cloud->version_ = version;
    cloud->logoURL_ = std::move(logoURL);
    cloud->endpoints_ = endpoints;
    cloud->parameters_ = parameters ? parameters->deepCopy() : ns::Dictionary::create();
    return cloud;
}

bool VoruzaCloud::isEqual(const VoruzaCloud& other) const
{
    return GUID_ && other.GUID_ && *GUID_ == *other.GUID_;
}

bool VoruzaCloud::isStrictlyEqual(const VoruzaCloud& other) const
{
    return isEqual(other) && eTag_ && other.eTag_ && *eTag_ == *other.eTag_ && version_ == other.version_;
}

std::shared_ptr<VoruzaCloud> VoruzaCloud::copy() const
{
    auto cloud = create();
    cloud->GUID_ = GUID_;
    cloud->eTag_ = eTag_;
    cloud->name_ = name_;
    cloud->cloudDescription_ = cloudDescription_;
    cloud->region_ = region_;
    cloud->logoURL_ = logoURL_;
    cloud->endpoints_ = endpoints_;
    cloud->sessions_ = sessions_;
    cloud->parameters_ = std::make_shared<ns::Dictionary>(*parameters_);
    cloud->version_ = version_;
    cloud->available_ = available_;
    cloud->privateCloud_ = privateCloud_;
    cloud->quotaEnabled_ = quotaEnabled_;
    return cloud;
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaCloud::sessionForService(VoruzaCloudServiceType type)
{
    if (auto it = sessions_.find(type); it != sessions_.end()) {
        return it->second;
    }
    VoruzaCloudEndpointPtr endpoint;
    if (auto it = endpoints_.find(type); it != endpoints_.end() && it->second && it->second->serviceType() == type) {
        endpoint = it->second;
    }
    auto session = VoruzaCloudServiceSessionRegistry::sessionForCloudEndpoint(type, endpoint);
    if (!session) {
        return nullptr;
    }
    session->setPrivateService(privateCloud_);
    sessions_[type] = session;
    return session;
}

void VoruzaCloud::setUpService(VoruzaCloudServiceType type)
{
    if (auto session = sessionForService(type)) {
        session->setUpService();
    }
}

std::set<std::string> VoruzaCloud::cacheIDsForAllServices() const
{
    std::set<std::string> ids;
    for (const auto& [type, session] : sessions_) {
        if (session && session->isCacheConfigured()) {
            if (auto id = session->cacheID()) {
                ids.insert(*id);
            }
        }
    }
    return ids;
}

void VoruzaCloud::removeAllServices()
{
    for (const auto& [type, session] : sessions_) {
        if (session) {
            session->tearDownService();
            session->removeAllHTTPServices();
        }
    }
    sessions_.clear();
}

bool VoruzaCloud::updateFromData(const std::optional<ns::Data>& data, ns::ErrorPtr* error)
{
    if (!data) {
        if (error) {
            *error = ns::Error::create(VoruzaCloudErrorDomain, 11);
        }
        return false;
    }
    auto parsed = ns::JSONSerialization::JSONObjectWithData(*data);
    if (parsed && parsed->isDictionary()) {
        return updateFromDictionary(parsed->dictionary(), error);
    }
    if (error) {
        *error = ns::Error::create(VoruzaCloudErrorDomain, 2,
                                   ns::Dictionary::create({{VoruzaErrorDetailsStringKey,
                                                            ns::Value("Parsed data is not of type dictionary.")}}));
    }
    return false;
}

bool VoruzaCloud::updateFromDictionary(const ns::DictionaryPtr& description, ns::ErrorPtr*)
{
    if (!description) {
        return true;
    }
    const ns::Dictionary& d = *description;
    if (auto v = stringMember(d, "id")) {
        GUID_ = v;
    }
    if (auto v = stringMember(d, "etag")) {
        eTag_ = v;
    }
    if (auto v = stringMember(d, "name")) {
        name_ = v;
    }
    if (auto v = stringMember(d, "cloudDescription")) {
        cloudDescription_ = v;
    }
    if (auto v = stringMember(d, "region")) {
        region_ = v;
    }
    if (auto v = stringMember(d, "iconUrl")) {
        if (auto url = ns::URL::URLWithString(*v)) {
            logoURL_ = url;
        }
    }
    if (auto status = stringMember(d, "status")) {
        std::string lower = *status;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        available_ = lower == "online";
    }
    if (d.objectForKey("private").isNumber()) {
        privateCloud_ = d.objectForKey("private").boolValue();
    }
    quotaEnabled_ = true;
    if (auto parameters = d.objectForKey("parameters").dictionary()) {
        parameters_ = parameters->deepCopy();
        if (parameters_->containsKey("quota")) {
            quotaEnabled_ = parameters_->objectForKey("quota").boolValue();
        }
    }
    const ns::Value& features = d.objectForKey("features");
    struct Path {
        std::vector<std::string> keys;
        VoruzaCloudServiceType type;
        const char* schemaId;
    };
    static const Path paths[] = {
        {{"files", "storage"}, 4, VoruzaStorageSessionFileServiceTag},
        {{"assets", "storage"}, 4, VoruzaStorageSessionAssetServiceTag},
        {{"files", "archive"}, 4, VoruzaStorageSessionArchiveServiceTag},
        {{"libraries", "storage"}, 4, VoruzaStorageSessionLibraryServiceTag},
        {{"imageservices", "service"}, 1, VoruzaStorageSessionImageServiceTag},
        {{"clipboard", "storage"}, 7, VoruzaStorageSessionClipboardServiceTag},
    };
    for (const auto& path : paths) {
        setServiceType(path.type, path.schemaId, uriForKey(path.keys, features));
    }
    return true;
}

std::optional<std::string> VoruzaCloud::uriForKey(const std::vector<std::string>& keys, const ns::Value& features)
{
    ns::DictionaryPtr current = features.dictionary();
    for (const auto& key : keys) {
        if (!current || !current->containsKey(key)) {
            return std::nullopt;
        }
        current = current->objectForKey(key).dictionary();
    }
    if (!current) {
        return std::nullopt;
    }
    const std::string* uri = current->objectForKey("uri").string();
    if (!uri) {
        return std::nullopt;
    }
    if (uri->empty() || uri->back() != '/') {
        return ns::format("%@/", {*uri});
    }
    return *uri;
}

void VoruzaCloud::setServiceType(VoruzaCloudServiceType type, const std::string& name,
                                 const std::optional<std::string>& uri)
{
    if (!uri || type == 0) {
        return;
    }
    const std::optional<ns::URL> url = ns::URL::URLWithString(*uri);
    VoruzaCloudEndpointPtr endpoint;
    if (auto it = endpoints_.find(type); it != endpoints_.end() && it->second) {
        endpoint = it->second;
        endpoint->addServiceSchemaId(name, url);
    } else {
        endpoint = std::make_shared<VoruzaCloudEndpoint>(name, url, type);
    }
    endpoints_[type] = endpoint;
}

std::string VoruzaCloud::description() const
{
    auto d = ns::Dictionary::create();
    const auto put = [&](const char* key, const std::optional<std::string>& v) {
        if (v) {
            d->setObject(ns::Value(*v), key);
        }
    };
    put("guid", GUID_);
    put("etag", eTag_);
    put("name", name_);
    put("cloudDescription", cloudDescription_);
    put("region", region_);
    if (logoURL_) {
        d->setObject(ns::Value(logoURL_->absoluteString()), "logoURL");
    }
    if (!endpoints_.empty()) {
        auto list = ns::Dictionary::create();
        for (const auto& [type, endpoint] : endpoints_) {
            auto urls = ns::Dictionary::create();
            if (endpoint) {
                for (const auto& [schemaId, url] : endpoint->serviceURLs()) {
                    urls->setObject(ns::Value(url.absoluteString()), schemaId);
                }
            }
            list->setObject(ns::Value(urls), std::to_string(type));
        }
        d->setObject(ns::Value(list), "endpoints");
    }
    d->setObject(ns::Value(parameters_), "parameters");
    if (!sessions_.empty()) {
        auto types = ns::Array::create();
        for (const auto& [type, session] : sessions_) {
            types->addObject(ns::Value(type));
        }
        d->setObject(ns::Value(types), "sessions");
    }
    d->setObject(ns::Value(version_), "version");
    d->setObject(ns::Value(available_ ? 1 : 0), "availability");
    d->setObject(ns::Value(privateCloud_ ? 1 : 0), "private");
    d->setObject(ns::Value(quotaEnabled_ ? 1 : 0), "quotaEnabled");
    return ns::Value(d).description();
}

void VoruzaCloud::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    const auto put = [&](const char* key, const std::optional<std::string>& v) {
        if (v) {
            coder.encodeObject(ns::Value(*v), key);
        }
    };
    put("guid", GUID_);
    put("etag", eTag_);
    put("name", name_);
    put("cloudDescription", cloudDescription_);
    put("region", region_);
    if (logoURL_) {
        coder.encodeObject(ns::Value(logoURL_->absoluteString()), "logoURL");
    }
    if (!endpoints_.empty()) {
        // Each endpoint knows its own type, the key it is kept under.
        std::vector<ns::CodingPtr> list;
        for (const auto& [type, endpoint] : endpoints_) {
            if (endpoint) {
                list.push_back(endpoint);
            }
        }
        coder.encodeObjects(list, "endpoints");
    }
    coder.encodeObject(ns::Value(parameters_), "parameters");
    coder.encodeInteger(std::int64_t(version_), "version");
    coder.encodeBool(available_, "availability");
    coder.encodeBool(privateCloud_, "private");
    coder.encodeBool(quotaEnabled_, "quotaEnabled");
}

std::shared_ptr<VoruzaCloud> VoruzaCloud::decode(ns::KeyedUnarchiver& coder)
{
    auto cloud = create();
    cloud->GUID_ = coder.decodeString("guid");
    cloud->eTag_ = coder.decodeString("etag");
    cloud->name_ = coder.decodeString("name");
    cloud->cloudDescription_ = coder.decodeString("cloudDescription");
    cloud->region_ = coder.decodeString("region");
    if (auto logo = coder.decodeString("logoURL")) {
        cloud->logoURL_ = ns::URL::URLWithString(*logo);
    }
    for (const auto& object : coder.decodeObjects("endpoints")) {
        if (auto endpoint = std::dynamic_pointer_cast<const VoruzaCloudEndpoint>(object)) {
            cloud->endpoints_[endpoint->serviceType()] = std::const_pointer_cast<VoruzaCloudEndpoint>(endpoint);
        }
    }
    if (auto parameters = coder.decodeValue("parameters").dictionary()) {
        cloud->parameters_ = parameters;
    }
    if (coder.containsValueForKey("version")) {
        cloud->version_ = std::uint64_t(coder.decodeInteger("version"));
    }
    cloud->available_ = coder.decodeBool("availability");
    cloud->privateCloud_ = coder.decodeBool("private");
    cloud->quotaEnabled_ = coder.decodeBool("quotaEnabled");
    return cloud;
}

void VoruzaCloud::registerArchiveClasses()
{
    VoruzaCloudEndpoint::registerArchiveClass();
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass(kArchiveClassName,
                                           [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return decode(coder); });
    });
}
