/*
 * Turns merged catalogue entries into items. appLibraryItemsFromPath hands the request to the
 * shared session, whose answer is one dictionary: its "results" become the items and its
 * "description" goes along to the caller. Each entry passes through initWithData, which copies the
 * texts, looks up the category's display text in the bundle and sorts the device list into a
 * device type. An item leaves here with its icon's address only, and no image.
 */
#include "model/assets/VoruzaAppLibraryItem.h"

#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/foundation/text/Format.h"

namespace {

// The catalogue bundle's text of a category key; a key the table lacks comes back as itself.
std::string categoryText(const std::string& key)
{
    auto bundle = VoruzaKitResources::appLibraryBundle();
    return bundle ? bundle->localizedString(key) : key;
}

bool startsWith(const std::string& text, std::string_view prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

VoruzaAppLibraryDeviceType VoruzaAppLibraryItem::deviceTypeForSupportedDevices(const ns::ArrayPtr& devices)
{
    bool pad = false, phone = false;
    if (devices)
        for (const auto& device : *devices) {
            const std::string* name = device.string();
            if (!name)
                continue;
            const std::string folded = ns::foldingDiacritics(*name);
            pad = pad || startsWith(folded, "iPad");
            phone = phone || startsWith(folded, "iPhone") || startsWith(folded, "iPodTouch");
        }
    if (pad && !phone)
        return VoruzaAppLibraryDeviceType::PadOnly;
    if (phone && !pad)
        return VoruzaAppLibraryDeviceType::PhoneOnly;
    // Reached when both kinds are named, but also for a null list, an empty one or one without a
    // known name. For example "iPad2Wifi" with "iPhone5s" ends here, while "iPhone5s" with
    // "iPodTouchSixthGen" sets only phone and has returned above.
    return VoruzaAppLibraryDeviceType::Both;
}

VoruzaAppLibraryItem::Ptr VoruzaAppLibraryItem::initWithData(const ns::Dictionary& entry)
{
    auto item = std::make_shared<VoruzaAppLibraryItem>();
    item->appId = entry.objectForKey("appId").stringOr();
    item->title = entry.objectForKey("title").stringOr();
    item->artistName = entry.objectForKey("artistName").stringOr();
    item->urlScheme = entry.objectForKey("urlScheme").stringOr();
    item->bundleIdentifier = entry.objectForKey("bundleId").stringOr();
    // A merged entry holds "categoryId" only when it is a non-empty text; "category" stands in otherwise.
    const std::string key = entry.containsKey("categoryId") ? entry.objectForKey("categoryId").stringOr()
                                                            : entry.objectForKey("category").stringOr();
    // With only "category" given, that text becomes the key as well, so both fields come from it.
    item->categoryId = key;
    // An empty key is not looked up, so an item without a category shows no text.
    item->category = key.empty() ? key : categoryText(key);
    item->supportedDeviceType = deviceTypeForSupportedDevices(entry.objectForKey("supportedDevices").array());
    // Without an image dictionary thumbnailPath stays empty, which the icon's loading refuses as
    // no web address.
    if (auto image = entry.objectForKey("image").dictionary())
        item->thumbnailPath = image->objectForKey("url").stringOr();
    return item;
}

void VoruzaAppLibraryItem::appLibraryItemsFromPath(const std::string& path, long priority, ItemsCompletion onCompletion,
                                                   ErrorBlock onError)
{
    VoruzaAppLibrarySession::sharedSession()->appLibraryItemsFromPath(
        path, priority,
        [onCompletion = std::move(onCompletion)](const ns::DictionaryPtr& result) {
            // Entries that are no dictionaries are passed over. A result without a list still
            // completes, with no items.
            std::vector<Ptr> items;
            if (auto entries = result->objectForKey("results").array())
                for (const auto& entry : *entries)
                    if (auto fields = entry.dictionary())
                        items.push_back(initWithData(*fields));
            if (onCompletion)
                onCompletion(items, result->objectForKey("description").stringOr());
        },
        [onError = std::move(onError)](const ns::ErrorPtr& error) {
            if (onError)
                onError(error);
        });
}

std::string VoruzaAppLibraryItem::description() const
{
    return ns::format("Title: %@, App ID: %@, Device: %li", {title, appId, long(supportedDeviceType)});
}
