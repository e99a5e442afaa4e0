/*
 * Turns the elements of a design library into items an asset browser can list, and fetches their
 * pictures from the library's rendition store. The item maps are filled at creation; a reload
 * registers a waiter with the library manager, starts a sync and fills them again once the pass
 * ends. Items with a picture hold a file object that can look for a decoded image in the shared
 * download cache, or read the rendition's file and have it decoded into that cache. Both ways must
 * build the same key, or a decoded picture is not found again. Completion and error blocks run on
 * the main queue.
 */
#include "ui/assets/VoruzaDesignLibraryAssets.h"

#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaDesignLibraryUtils.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/ImageDownloadCache.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRenditionPDF = 2;
constexpr const char kThemeContentType[] = "application/vnd.voruza.colortheme+json";

// The store is asked by one number, the longer side rounded to the nearest whole: 120.4 by 90
// gives 120, and 90 by 120.5 gives 121.
unsigned long sideOf(cg::Size size)
{
    return static_cast<unsigned long>(std::lround(std::max(size.width, size.height)));
}

// A width or height that is absent or not a number counts as 0 rather than stopping the read.
double number(const ns::Value& value)
{
    return value.isNumber() ? value.doubleValue() : 0.0;
}

// Queues the block even when the caller is already on the main thread, so such a caller gets its
// callback after its own call has returned.
void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

} // namespace

VoruzaDesignLibraryAssetFile::VoruzaDesignLibraryAssetFile(std::shared_ptr<VoruzaLibraryComposite> library,
                                                           std::string elementId)
    : library_(std::move(library)), elementId_(std::move(elementId))
{
}

std::string VoruzaDesignLibraryAssetFile::renditionImageKey(int type, cg::Size withSize, std::uint64_t forPage)
{
    // The element as it stands: a changed element is another picture.
    auto element = library_ ? library_->elementWithId(elementId_) : nullptr;
    // The change time enters the key to a thousandth, so 12.3456 becomes 12346, and an edited
    // element gets a new key under which the old picture is not found. An element that is gone
    // counts as 0.
    const double modified = element ? element->modified() : 0;
    return "library-rendition:" + (library_ ? library_->libraryId() : std::string()) + ":" + elementId_ + ":" +
           std::to_string(std::llround(modified * 1000)) + ":" + cacheKey(type, withSize, forPage);
}

std::optional<cg::Image> VoruzaDesignLibraryAssetFile::getRenditionFromCacheWithType(int type, cg::Size withSize)
{
    if (type == kRenditionPDF || !library_)
        return std::nullopt;
    // Looks for a decoded image and starts no fetch. The page is 0 here and in
    // getRenditionWithType, and the empty size matches the one fetchRendition decodes with.
    cg::Image kept = ns::ImageDownloadCache::shared().sizedImageForKey(renditionImageKey(type, withSize, 0), {});
    return kept ? std::optional<cg::Image>(kept) : std::nullopt;
}

void VoruzaDesignLibraryAssetFile::getRenditionWithType(int type, cg::Size withSize, int /*withPriority*/,
                                                        ProgressBlock /*onProgress*/, CompletionBlock onCompletion,
                                                        CancellationBlock /*onCancellation*/, ErrorBlock onError)
{
    // Holds onError by value because it can be called long after this method has returned. A
    // caller that gave no error block simply hears nothing.
    auto fail = [onError](const ns::ErrorPtr& error) {
        if (onError)
            onMain([onError, error] { onError(error); });
    };
    // A file object without a library ends here too, with the same error, so fetchRendition can
    // use library_ unchecked.
    if (type == kRenditionPDF || !library_)
        return fail(ns::Error::create(kErrorDomain, kErrorNoPDF));
    // The rounded side picks the file while the key keeps the size as asked, so the caller finds
    // the picture under its own request.
    fetchRendition(sideOf(withSize), renditionImageKey(type, withSize, 0), onCompletion, fail, Attempt::First);
}

void VoruzaDesignLibraryAssetFile::fetchRendition(unsigned long side, const std::string& key,
                                                  CompletionBlock onCompletion,
                                                  std::function<void(const ns::ErrorPtr&)> fail, Attempt attempt)
{
    auto library = library_;
    const std::string elementId = elementId_;
    // The callbacks hold this strong pointer, so the file object lives until the fetch ends even
    // if its item is dropped by a reload. It requires that the object is already owned by a
    // shared_ptr.
    auto self = std::static_pointer_cast<VoruzaDesignLibraryAssetFile>(shared_from_this());
    (void)library->getRenditionPath(
        elementId, side, false, nullptr,
        [self, library, elementId, side, key, onCompletion, fail, attempt](const std::string& path) {
            // A file that cannot be read fails at once with the reader's error; the second attempt
            // is kept for bytes that were read but do not decode.
            ns::ErrorPtr error;
            auto bytes = ns::FileManager::defaultManager()->contentsAtPath(path, &error);
            if (!bytes)
                return fail(error);
            // Only a picture goes on; it is decoded off the main thread on its way, under the key the cell that
            // asked finds it by, so it is decoded once.
            ns::ImageDownloadCache::shared().decodeImageDataToEnd(
                key, {}, std::make_shared<const ns::Data>(*bytes),
                [self, library, elementId, side, key, onCompletion, fail, attempt,
                 data = *bytes](const cg::Image& image, const ns::ErrorPtr& noPicture) {
                    if (image) {
                        // The caller gets the encoded bytes, not the decoded image; that one is
                        // found through getRenditionFromCacheWithType.
                        if (onCompletion)
                            onMain([onCompletion, data] { onCompletion(data, false); });
                        return;
                    }
                    // A kept rendition that no longer decodes goes, and is fetched once more; a second one that
                    // does not decode is the ask's failure.
                    (void)library->removeRenditionCacheForElement(elementId);
                    // The removal has to come first, or the second attempt could be given the same
                    // bad file. Passing Again ends the chain: First fails to decode, Again fails
                    // to decode, then the error goes out.
                    if (attempt == Attempt::First)
                        return self->fetchRendition(side, key, onCompletion, fail, Attempt::Again);
                    fail(noPicture);
                });
        },
        fail);
}

// Hears the one pass a reload waits for.
class SyncWaiter : public VoruzaLibraryDelegate {
public:
    explicit SyncWaiter(std::function<void()> ended) : ended_(std::move(ended)) {}
    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return nullptr; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void syncFinished() override
    {
        // Taking the block out leaves ended_ empty, so a later pass heard by the same waiter does
        // nothing. Queuing it means the waiter is deregistered from a fresh main-queue turn and
        // not from inside the manager's own call.
        if (auto ended = std::exchange(ended_, nullptr))
            onMain(std::move(ended));
    }

private:
    std::function<void()> ended_;
};

std::shared_ptr<VoruzaDesignLibraryAssetLibrary>
VoruzaDesignLibraryAssetLibrary::create(std::shared_ptr<VoruzaLibraryComposite> library)
{
    // The elements are read before anyone sees the object, so the present contents can be listed
    // without a sync. This does not mark the metadata as loaded, so loadMetadata can still ask for
    // one.
    auto made = std::make_shared<VoruzaDesignLibraryAssetLibrary>(library);
    made->readElements();
    return made;
}

VoruzaDesignLibraryAssetLibrary::VoruzaDesignLibraryAssetLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
    : library_(std::move(library))
{
}

void VoruzaDesignLibraryAssetLibrary::readElements()
{
    // Emptied before the library is checked, so a null library leaves no items, and elements
    // deleted since the last read do not linger.
    colors_.clear();
    colorThemes_.clear();
    images_.clear();
    brushes_.clear();
    characterStyles_.clear();
    layoutStyles_.clear();
    if (!library_)
        return;
    setName(library_->name().value_or(""));
    auto rendered = [&](VoruzaAssetLibraryItemRendered& item, const VoruzaLibraryComposite::ElementPtr& element) {
        item.setRendition(std::make_shared<VoruzaDesignLibraryAssetFile>(library_, element->elementId()));
        // The first representation marked as a rendition gives the size. If there is none, the
        // item still gets its file object and the size is left unset.
        for (const auto& representation : library_->representationsForElement(element))
            if (representation->relationship() == std::string("rendition")) {
                item.setRenditionWidth(number(representation->width()));
                item.setRenditionHeight(number(representation->height()));
                break;
            }
    };
    for (const auto& element : library_->allElements()) {
        const std::string id = element->elementId();
        const std::string type = element->type();
        auto fill = [&](VoruzaAssetLibraryItem& item) {
            item.setItemID(id);
            item.setName(element->name());
        };
        auto primary = library_->primaryRepresentationForElement(element);
        const std::string primaryType = primary ? primary->type().value_or("") : std::string();
        // Has to be tested before the plain colour case: an element of the colour type whose
        // primary representation holds a theme would otherwise be taken for a single colour.
        if ((type == VoruzaDesignLibraryColorElementType && primaryType == kThemeContentType) ||
            type == VoruzaDesignLibraryColorThemeElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
            fill(*item);
            auto data = primary ? primary->valueForKey("data", std::string("colortheme")) : ns::Value();
            // The swatches may sit under a key or be the data itself: a dictionary is opened and
            // its "swatches" taken, anything else is passed on as it is.
            auto swatches = data.isDictionary() ? data.dictionary()->objectForKey("swatches") : data;
            item->setColorTheme(VoruzaColorTheme::initWithDCXSwatches(swatches));
            colorThemes_[id] = item;
        } else if (type == VoruzaDesignLibraryColorElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemColor>();
            fill(*item);
            // The manager gives the display colour; the record keeps it as the RGB values it shows, its own and
            // its rendition's, so an unnamed colour is titled by them.
            const cg::Color shown =
                VoruzaDesignLibraryUtils::getRGBColorForElement(element, library_).value_or(cg::Color{1, 1, 1, 1});
            // Clamps before scaling so each channel lands in 0 to 255: 0.5 gives 127.5 and becomes
            // 128, while 1.2 becomes 255. An element without an RGB colour has arrived here as
            // white.
            const auto channel = [](double v) {
                return ns::Value(std::int64_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
            };
            const ns::Value rgb(ns::Dictionary::create(
                {{"r", channel(shown.red)}, {"g", channel(shown.green)}, {"b", channel(shown.blue)}}));
            item->setColorMode(VoruzaAssetLibraryColorModeRGB);
            item->setColorComponents(rgb);
            item->setRenditionMode(VoruzaAssetLibraryColorModeRGB);
            item->setRenditionComponents(rgb);
            colors_[id] = item;
        } else if (type == VoruzaDesignLibraryImageElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemImage>();
            fill(*item);
            rendered(*item, element);
            // The full picture and the thumbnail share one file object; the size asked for tells
            // them apart.
            item->setImage(item->rendition());
            item->setPrimaryComponentType(primaryType);
            if (primary) {
                item->setImageWidth(number(primary->width()));
                item->setImageHeight(number(primary->height()));
            }
            images_[id] = item;
        } else if (type == VoruzaDesignLibraryBrushElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemBrush>();
            fill(*item);
            rendered(*item, element);
            brushes_[id] = item;
        } else if (type == VoruzaDesignLibraryCharacterStyleElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemCharacterStyle>();
            fill(*item);
            rendered(*item, element);
            characterStyles_[id] = item;
        } else if (type == VoruzaDesignLibraryLayerStyleElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemLayoutStyle>();
            fill(*item);
            rendered(*item, element);
            layoutStyles_[id] = item;
        }
    }
}

void VoruzaDesignLibraryAssetLibrary::loadMetadata(DoneBlock onSuccess, ErrorBlock onError)
{
    if (isMetadataLoaded()) {
        if (onSuccess)
            onMain(std::move(onSuccess));
        return;
    }
    auto manager = VoruzaLibraryManager::sharedInstance();
    ns::ErrorPtr refused;
    // Reads refused when it is called, so it picks up an error that canSyncWithError fills in
    // later. The error is copied into why before queuing, because the local variable is gone by
    // the time the block runs.
    auto fail = [onError, &refused] {
        const ns::ErrorPtr why = refused ? refused : assetError(VoruzaAssetErrorUnexpectedResponse, "sync was refused");
        if (onError)
            onMain([onError, why] { onError(why); });
    };
    if (!manager || !manager->canSyncWithError(&refused)) {
        fail();
        return;
    }
    // The waiter belongs to this object and holds the block, so a strong pointer in it would keep
    // both alive for as long as the block is kept.
    auto weak = weakSelf<VoruzaDesignLibraryAssetLibrary>();
    // Deregistration goes by address, so the earlier waiter is taken off while waiter_ still holds
    // it.
    if (waiter_)
        manager->deregisterDelegate(waiter_.get());
    // Listening before asking, so a pass that ends at once is heard.
    waiter_ = std::make_shared<SyncWaiter>([weak, onSuccess] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto owner = VoruzaLibraryManager::sharedInstance())
            owner->deregisterDelegate(self->waiter_.get());
        // Read before the flag is set and onSuccess runs, so the caller finds the synced elements
        // in the maps.
        self->readElements();
        self->setMetadataLoaded(true);
        if (onSuccess)
            onSuccess();
    });
    manager->registerDelegate(waiter_, {});
    // A sync that does not start will not end either, so the waiter is taken off again and the
    // error block runs instead.
    if (!manager->sync()) {
        manager->deregisterDelegate(waiter_.get());
        waiter_.reset();
        fail();
    }
}
