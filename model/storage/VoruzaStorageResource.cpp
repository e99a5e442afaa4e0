#include "model/storage/VoruzaStorageResource.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/objects/Value.h"

#include <functional>

std::shared_ptr<VoruzaCloud> VoruzaStorageResource::cloud()
{
    if (!cloud_) {
        cloud_ = VoruzaCloudManager::sharedManager()->defaultCloud();
    }
    return cloud_;
}

bool VoruzaStorageResource::isKindOfReceiverClass(const VoruzaStorageResource&) const
{
    return true;
}

bool VoruzaStorageResource::isEqual(const VoruzaStorageResource& other) const
{
    if (&other == this) {
        return true;
    }
    if (!isKindOfReceiverClass(other) || !href_ || !other.href_) {
        return false;
    }
    return *href_ == *other.href_;
}

std::size_t VoruzaStorageResource::hash() const
{
    return std::hash<std::string>{}(href_.value_or(std::string()));
}

void VoruzaStorageResource::copyBaseInto(VoruzaStorageResource& target) const
{
    target.href_ = href_;
    target.name_ = name_;
    target.type_ = type_;
    target.etag_ = etag_;
    target.isCollection_ = isCollection();
    target.created_ = created_;
    target.modified_ = modified_;
    target.collaboration_ = collaboration_;
    target.cloud_ = cloud_;
}

std::shared_ptr<VoruzaStorageResource> VoruzaStorageResource::copy() const
{
    auto other = std::make_shared<VoruzaStorageResource>();
    copyBaseInto(*other);
    return other;
}

std::string VoruzaStorageResource::description() const
{
    const auto text = [](const OptString& v) { return ns::Value(v.value_or("unknown")); };
    auto dictionary = ns::Dictionary::create({
        {"cloud", ns::Value(cloud_ ? cloud_->description() : std::string("unknown"))},
        {"internal-id", text(internalID_)},
        {"href", text(href_)},
        {"name", text(name_)},
        {"type", text(type_)},
    });
    return ns::Value(dictionary).description();
}
