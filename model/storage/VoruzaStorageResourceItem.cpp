#include "model/storage/VoruzaStorageResourceItem.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

std::shared_ptr<VoruzaStorageResourceItem> VoruzaStorageResourceItem::resourceFromHref(const std::string& href)
{
    auto resource = create();
    resource->setHref(href);
    std::string last = ns::path::lastComponent(href);
    // A malformed escape keeps the name as written rather than losing it.
    resource->setName(ns::percentDecode(last).value_or(last));
    return resource;
}
