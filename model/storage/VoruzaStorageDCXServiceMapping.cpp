#include "model/storage/VoruzaStorageDCXServiceMapping.h"

#include "platform/foundation/URL.h"

namespace {

bool isPlainPathComponent(const std::string& id)
{
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
           id.find('\0') == std::string::npos;
}

} // namespace

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageDCXServiceMapping::resourceForComponent(const VoruzaDCXAbstractComponent& component,
                                                     const std::optional<std::string>& withCompositeHref,
                                                     const std::optional<std::string>& withPath, bool useVersion)
{
    auto resource = VoruzaStorageResourceItem::create();
    std::optional<std::string> id = component.componentId();
    resource->setName(id);
    resource->setType(component.type());
    resource->setEtag(component.etag());
    resource->setMd5(component.md5());
    resource->setLength(component.length());
    resource->setVersion(component.version());
    resource->setPath(withPath);

    if (id && withCompositeHref && isPlainPathComponent(*id)) {
        if (auto base = ns::URL::URLWithString(*withCompositeHref)) {
            std::string href = base->URLByAppendingPathComponent(*id).absoluteString();
            // Without a version there is nothing to pin; ";version=" alone would name no file.
            if (useVersion && component.version())
                href += ";version=" + *component.version();
            resource->setHref(href);
        }
    }
    return resource;
}
