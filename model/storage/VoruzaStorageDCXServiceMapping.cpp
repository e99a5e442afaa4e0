#include "model/storage/VoruzaStorageDCXServiceMapping.h"

#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/urls/URL.h"

#include <vector>

namespace {

bool isPlainPathComponent(const std::string& id)
{
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
           id.find('\0') == std::string::npos;
}

} // namespace

std::optional<std::string>
VoruzaStorageDCXServiceMapping::getSyncGroupNameForComposite(const VoruzaDCXAbstractComposite& composite)
{
    const std::optional<std::string> href = composite.href();
    if (!href) {
        return std::nullopt;
    }
    auto components = ns::URLComponents::componentsWithString(*href);
    if (!components) {
        return std::nullopt;
    }
    const std::string path = components->path();
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (pieces.size() < 3) {
        return std::nullopt;
    }
    std::size_t last = pieces.size() - 1;
    while (last > 1 && pieces[last].empty()) {
        --last;
    }
    if (pieces[last].empty() || last - 1 == 0) {
        return std::nullopt;
    }
    return pieces[last - 1];
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageDCXServiceMapping::resourceForComposite(const VoruzaDCXAbstractComposite& composite)
{
    const std::optional<std::string> href = composite.href();
    if (!href) {
        return nullptr;
    }
    auto resource = VoruzaStorageResourceItem::create();
    resource->setHref(href);
    resource->setType(std::string(VoruzaStorageDirectoryContentType));
    if (auto manifest = composite.currentManifest()) {
        resource->setName(manifest->compositeId());
    } else {
        // Still percent-encoded, as the href has it.
        std::string trimmed = *href;
        while (trimmed.size() > 1 && trimmed.back() == '/') {
            trimmed.pop_back();
        }
        const std::size_t slash = trimmed.rfind('/');
        resource->setName(slash == std::string::npos ? trimmed : trimmed.substr(slash + 1));
    }
    resource->setCollaboration(composite.collaborationType());
    return resource;
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageDCXServiceMapping::resourceForManifest(const VoruzaDCXAbstractManifest* manifest,
                                                    const VoruzaDCXAbstractComposite& ofComposite)
{
    auto resource = VoruzaStorageResourceItem::create();
    resource->setType(std::string(VoruzaDCXManifestType));
    if (const std::optional<std::string> href = ofComposite.href()) {
        std::string joined = *href;
        if (joined.empty() || joined.back() != '/') {
            joined += '/';
        }
        resource->setHref(joined + "manifest");
    }
    if (manifest) {
        resource->setEtag(manifest->etag());
    }
    return resource;
}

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
