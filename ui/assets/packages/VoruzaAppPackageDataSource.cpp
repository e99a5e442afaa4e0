/*
 * Presents one package to the one-up viewer as a list of its pages. The data source takes the
 * package's pages into its array once, at construction, and makes a new adapter for each index
 * asked for, handing it the page, the package and the index. The adapter then answers for its
 * page, finds or requests its picture, and reports an opened page by posting a notification. An
 * adapter without a page answers with nothing instead of failing.
 */
#include "ui/assets/packages/VoruzaAppPackageDataSource.h"

#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"

namespace {

const cg::Size kPackagePageFull{1024, 1024};
const cg::Size kPackagePageSmall{250, 250};

} // namespace

bool VoruzaAssetAppPackageViewAdapter::isAvailable()
{
    return asset_ && asset_->isCached(kPNG, kPackagePageFull, 0);
}

void VoruzaAssetAppPackageViewAdapter::escalateDownload()
{
    if (asset_)
        asset_->changeRenditionRequestPriority(kHighPriority);
}

void VoruzaAssetAppPackageViewAdapter::deEscalateDownload()
{
    if (asset_)
        asset_->changeRenditionRequestPriority(kLowPriority);
}

std::optional<std::string> VoruzaAssetAppPackageViewAdapter::name()
{
    return asset_ ? std::optional<std::string>(asset_->name()) : std::nullopt;
}

std::optional<std::string> VoruzaAssetAppPackageViewAdapter::GUID()
{
    return asset_ ? asset_->GUID() : std::nullopt;
}

std::optional<std::string> VoruzaAssetAppPackageViewAdapter::href()
{
    return asset_ ? asset_->hlsHref() : std::nullopt;
}

std::optional<std::string> VoruzaAssetAppPackageViewAdapter::mimeType()
{
    return asset_ ? asset_->type() : std::nullopt;
}

std::shared_ptr<ui::View> VoruzaAssetAppPackageViewAdapter::pageView(const cg::Image& image, bool onPaper)
{
    auto page = ui::ImageView::create(image);
    page->setBackgroundColor(ui::Color{1, 1, 1, 1});
    page->setOpaque(true);
    if (!onPaper)
        return page;
    // A missing paper picture becomes an empty image, so there is still a paper view to hold the
    // page.
    auto paper =
        ui::ImageView::create(VoruzaUXAppPackageBrowser::imageNamed("pelloc-background").value_or(cg::Image()));
    // The paper takes the page's frame first and only then is the page fitted to the paper's
    // bounds. In the other order the page's own size would be lost.
    paper->setFrame(page->frame());
    page->setFrame(paper->bounds());
    // The white set above is taken back here, because an opaque page would hide the paper under
    // it.
    page->setBackgroundColor(ui::Color{0, 0, 0, 0});
    page->setOpaque(false);
    page->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    paper->addSubview(page);
    return paper;
}

std::shared_ptr<ui::View> VoruzaAssetAppPackageViewAdapter::loadAssetIntoView(LoadCompletion completion,
                                                                              LoadError errorBlock)
{
    if (!asset_)
        return nullptr;
    if (auto cached = asset_->getRenditionFromCacheWithType(kPNG, asset_->thumbnailDimensions()); cached && *cached)
        return ui::ImageView::create(*cached);
    // Decided now and captured by value: pageView is static, so the answer needs neither this
    // adapter nor its page to be alive.
    const bool onPaper = bool(std::dynamic_pointer_cast<VoruzaAssetPellocbookPage>(asset_));
    // The error block holds the page weakly, so it adds no owner of its own. When the page is gone
    // by then, the flag passed on is false.
    std::weak_ptr<VoruzaAssetFile> weak = asset_;
    // The full page comes off a worker; bytes that are no picture show as a page without one.
    asset_->getRenditionPictureWithType(
        kPNG, kPackagePageFull, kHighPriority,
        [completion, onPaper](const std::optional<cg::Image>& image, bool fromCache) {
            if (completion)
                completion(pageView(image.value_or(cg::Image()), onPaper), fromCache, true);
        },
        [weak, errorBlock](const ns::ErrorPtr& error) {
            if (!errorBlock)
                return;
            auto page = weak.lock();
            errorBlock(error, page && page->isCached(kPNG, kPackagePageSmall, 0));
        });
    return nullptr;
}

void VoruzaAssetAppPackageViewAdapter::openAsset()
{
    // The page index key follows the package's kind. Whatever is neither of the first two kinds, a
    // null package included, gets the last key.
    const char* key = std::dynamic_pointer_cast<VoruzaAssetVexelFile>(package_) ? VoruzaSelectionVexelAssetPageIndexKey
                      : std::dynamic_pointer_cast<VoruzaAssetStreloFile>(package_)
                          ? VoruzaSelectionStreloAssetPageIndexKey
                          : VoruzaSelectionPellocAssetPageIndexKey;
    VoruzaAssetReturnObject returned;
    VoruzaAssetReturnObject::Dictionary dictionary;
    dictionary.object = package_;
    dictionary.values = ns::Dictionary::create({{key, ns::Value(std::int64_t(packageIndex_))}});
    returned.dictionary = dictionary;
    returned.post(VoruzaAssetReturnAssetNotification);
}

VoruzaAssetBrowserAppPackageDataSource::VoruzaAssetBrowserAppPackageDataSource(
    std::shared_ptr<VoruzaAssetPackagePages> package)
    : package_(std::move(package))
{
    Items pages;
    // Without a package the list stays empty.
    if (package_)
        for (const auto& page : package_->pages())
            pages.emplace_back(std::static_pointer_cast<VoruzaAsset>(page));
    setArraySource(std::move(pages));
}

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaAssetBrowserAppPackageDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    // An item that is not a VoruzaAssetFile gets no adapter, so callers must expect null.
    auto page = std::dynamic_pointer_cast<VoruzaAssetFile>(itemAt<VoruzaAsset>(index));
    if (!page)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetAppPackageViewAdapter>();
    adapter->setAsset(page);
    adapter->setPackage(package_);
    adapter->setPackageIndex(std::int64_t(index));
    return adapter;
}
