#include "ui/assets/VoruzaDesignLibraryAssets.h"

#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaDesignLibraryUtils.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"

#include <cmath>

namespace {

constexpr int kRenditionPDF = 2;
constexpr const char kThemeContentType[] = "application/vnd.voruza.colortheme+json";

unsigned long sideOf(cg::Size size)
{
    return static_cast<unsigned long>(std::lround(std::max(size.width, size.height)));
}

double number(const ns::Value& value)
{
    return value.isNumber() ? value.doubleValue() : 0.0;
}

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

std::optional<cg::Image> VoruzaDesignLibraryAssetFile::getRenditionFromCacheWithType(int type, cg::Size withSize)
{
    if (type == kRenditionPDF || !library_)
        return std::nullopt;
    auto path = library_->getRenditionPathFromCache(elementId_, sideOf(withSize), false, nullptr);
    if (!path)
        return std::nullopt;
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(*path);
    if (!bytes)
        return std::nullopt;
    cg::Image image = cg::decodeImage(bytes->bytes(), bytes->length());
    if (image.isNull())
        return std::nullopt;
    return image;
}

void VoruzaDesignLibraryAssetFile::getRenditionWithType(int type, cg::Size withSize, int /*withPriority*/,
                                                        ProgressBlock /*onProgress*/, CompletionBlock onCompletion,
                                                        CancellationBlock /*onCancellation*/, ErrorBlock onError)
{
    auto fail = [onError](const ns::ErrorPtr& error) {
        if (onError)
            onMain([onError, error] { onError(error); });
    };
    if (type == kRenditionPDF || !library_) {
        fail(ns::Error::create(kErrorDomain, kErrorNoPDF));
        return;
    }
    (void)library_->getRenditionPath(
        elementId_, sideOf(withSize), false, nullptr,
        [onCompletion, fail](const std::string& path) {
            ns::ErrorPtr error;
            auto bytes = ns::FileManager::defaultManager()->contentsAtPath(path, &error);
            if (!bytes) {
                fail(error);
                return;
            }
            if (onCompletion)
                onMain([onCompletion, data = *bytes] { onCompletion(data, false); });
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
        if (auto ended = std::exchange(ended_, nullptr))
            onMain(std::move(ended));
    }

private:
    std::function<void()> ended_;
};

std::shared_ptr<VoruzaDesignLibraryAssetLibrary>
VoruzaDesignLibraryAssetLibrary::create(std::shared_ptr<VoruzaLibraryComposite> library)
{
    auto made = std::shared_ptr<VoruzaDesignLibraryAssetLibrary>(new VoruzaDesignLibraryAssetLibrary(library));
    made->readElements();
    return made;
}

VoruzaDesignLibraryAssetLibrary::VoruzaDesignLibraryAssetLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
    : library_(std::move(library))
{
}

void VoruzaDesignLibraryAssetLibrary::readElements()
{
    colors_.clear();
    colorThemes_.clear();
    images_.clear();
    brushes_.clear();
    characterStyles_.clear();
    layoutStyles_.clear();
    if (!library_)
        return;
    name_ = library_->name().value_or("");
    auto rendered = [&](VoruzaAssetLibraryItemRendered& item, const VoruzaLibraryComposite::ElementPtr& element) {
        item.setRendition(std::make_shared<VoruzaDesignLibraryAssetFile>(library_, element->elementId()));
        for (const auto& representation : library_->representationsForElement(element))
            if (representation->relationship() == std::string("rendition")) {
                item.renditionWidth = number(representation->width());
                item.renditionHeight = number(representation->height());
                break;
            }
    };
    for (const auto& element : library_->allElements()) {
        const std::string id = element->elementId();
        const std::string type = element->type();
        auto fill = [&](VoruzaAssetLibraryItem& item) {
            item.itemId = id;
            item.name = element->name();
        };
        auto primary = library_->primaryRepresentationForElement(element);
        const std::string primaryType = primary ? primary->type().value_or("") : std::string();
        if ((type == VoruzaDesignLibraryColorElementType && primaryType == kThemeContentType) ||
            type == VoruzaDesignLibraryColorThemeElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
            fill(*item);
            auto data = primary ? primary->valueForKey("data", std::string("colortheme")) : ns::Value();
            auto swatches = data.isDictionary() ? data.dictionary()->objectForKey("swatches") : data;
            item->colors = VoruzaColorTheme::swatchesToUIColorArray(swatches).value_or(std::vector<cg::Color>{});
            colorThemes_[id] = item;
        } else if (type == VoruzaDesignLibraryColorElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemColor>();
            fill(*item);
            item->color = VoruzaDesignLibraryUtils::getRGBColorForElement(element, library_).value_or(item->color);
            colors_[id] = item;
        } else if (type == VoruzaDesignLibraryImageElementType) {
            auto item = std::make_shared<VoruzaAssetLibraryItemImage>();
            fill(*item);
            rendered(*item, element);
            item->setImage(item->rendition());
            item->primaryComponentType = primaryType;
            if (primary) {
                item->imageWidth = number(primary->width());
                item->imageHeight = number(primary->height());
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

void VoruzaDesignLibraryAssetLibrary::loadMetadata(std::function<void()> onSuccess,
                                                   std::function<void(const std::string&)> onError)
{
    if (metadataLoaded_) {
        if (onSuccess)
            onMain(std::move(onSuccess));
        return;
    }
    auto manager = VoruzaLibraryManager::sharedInstance();
    ns::ErrorPtr refused;
    auto fail = [onError, &refused] {
        const std::string why = refused ? refused->description() : std::string("sync was refused");
        if (onError)
            onMain([onError, why] { onError(why); });
    };
    if (!manager || !manager->canSyncWithError(&refused)) {
        fail();
        return;
    }
    std::weak_ptr<VoruzaDesignLibraryAssetLibrary> weak = weak_from_this();
    if (waiter_)
        manager->deregisterDelegate(waiter_.get());
    // Listening before asking, so a pass that ends at once is heard.
    waiter_ = std::make_shared<SyncWaiter>([weak, onSuccess] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto owner = VoruzaLibraryManager::sharedInstance())
            owner->deregisterDelegate(self->waiter_.get());
        self->readElements();
        self->metadataLoaded_ = true;
        if (onSuccess)
            onSuccess();
    });
    manager->registerDelegate(waiter_, {});
    if (!manager->sync()) {
        manager->deregisterDelegate(waiter_.get());
        waiter_.reset();
        fail();
    }
}
