/*
 * Builds one page controller per item on demand and links the pages into a horizontal pager by
 * index. The pager is its own data source and delegate: the neighbour calls turn a page's index
 * into the next page, the start of a turn records the target in index_, and a completed turn
 * reports that index to the host. Data source, host, navigation and viewer are held weakly and
 * looked up at each use, so any of them may be gone.
 */
#include "ui/assets/oneup/VoruzaCommonAssetPageViewController.h"

#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"

std::shared_ptr<VoruzaCommonAssetPageViewController> VoruzaCommonAssetPageViewController::create()
{
    return make<VoruzaCommonAssetPageViewController>();
}

VoruzaCommonAssetPageViewController::VoruzaCommonAssetPageViewController()
    : ui::PageViewController(ui::PageViewControllerTransitionStyle::Scroll,
                             ui::PageViewControllerNavigationOrientation::Horizontal)
{
}

void VoruzaCommonAssetPageViewController::registerScenes()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
    // viewControllerAtIndex makes its pages by scene identifier, so this registration has to come
    // before the first page is asked for.
    VoruzaCommonAssetViewController::registerScene();
    VoruzaCommonAssetInfoTableViewController::registerScene();
    VoruzaCommonAssetOpenFileMenuViewController::registerScene();
}

std::shared_ptr<VoruzaCommonAssetViewController>
VoruzaCommonAssetPageViewController::viewControllerAtIndex(std::size_t index)
{
    auto source = collectionDataSource();
    if (!source)
        return nullptr;
    auto page = std::dynamic_pointer_cast<VoruzaCommonAssetViewController>(
        VoruzaUXCommon::instantiateViewControllerWithIdentifier(
            VoruzaCommonAssetViewController::kStoryboardIdentifier));
    // The index is passed on unchecked; viewDidLoad and pageViewControllerAfter compare it with
    // the count first.
    if (!page)
        return nullptr;
    page->setAssetIndex(index);
    page->setAssetAdapter(source->assetAdapterForItemAtIndex(index));
    page->setPageNumberDelegate(pageNumberDelegate_);
    page->setAssetBrowserNavigationController(navigation_);
    // The page reads this tap once, in its viewDidLoad, to make it wait for double taps. It is
    // therefore set before view() is asked for below.
    if (auto viewer = oneUpViewController())
        page->setHideChromeTapGesture(viewer->tapGestureRecognizer());
    page->view()->setTranslatesAutoresizingMaskIntoConstraints(true);
    return page;
}

void VoruzaCommonAssetPageViewController::viewDidLoad()
{
    ui::PageViewController::viewDidLoad();
    // shared_from_this does not work in a constructor, so the pager becomes its own delegate here.
    // The weak pointers keep it from owning itself.
    auto self = std::static_pointer_cast<VoruzaCommonAssetPageViewController>(shared_from_this());
    setDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
    setDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
    auto source = collectionDataSource();
    // A host opens the viewer on an item it shows, so an empty source leaves the pager blank rather than
    // showing a page of nothing.
    if (!source || selectedAssetIndex_ >= source->numberOfAssetsInAssetBrowserView())
        return;
    if (auto first = viewControllerAtIndex(selectedAssetIndex_))
        setViewControllers({first}, ui::PageViewControllerNavigationDirection::Forward, true);
    // No turn leads to the first page, so the host gets its index and multi-select button here.
    if (auto host = pageNumberDelegate()) {
        host->setCurrentAssetFromIndex(selectedAssetIndex_);
        host->configureMultiSelectButtonForAsset(source->assetAdapterForItemAtIndex(selectedAssetIndex_));
    }
}

std::shared_ptr<ui::ViewController>
VoruzaCommonAssetPageViewController::pageViewControllerBefore(ui::PageViewController&, ui::ViewController& page)
{
    auto* shown = dynamic_cast<VoruzaCommonAssetViewController*>(&page);
    // Index 0 has no page before it, and subtracting 1 from the unsigned index would wrap.
    if (!shown || shown->assetIndex() == 0)
        return nullptr;
    return viewControllerAtIndex(shown->assetIndex() - 1);
}

std::shared_ptr<ui::ViewController>
VoruzaCommonAssetPageViewController::pageViewControllerAfter(ui::PageViewController&, ui::ViewController& page)
{
    auto* shown = dynamic_cast<VoruzaCommonAssetViewController*>(&page);
    auto source = collectionDataSource();
    if (!shown || !source)
        return nullptr;
    const std::size_t i = shown->assetIndex();
    const std::size_t n = source->numberOfAssetsInAssetBrowserView();
    // Written without n − 1, which an empty source would wrap to the largest index.
    if (i + 1 >= n)
        return nullptr;
    // With 20 items, asking for the page after 17 also requests more items and still returns page
    // 18. After 19 there is nothing until the count has grown.
    if (i + 3 == n) {
        // Whether a page was asked for changes nothing here: a page that comes is reached at a later turn.
        (void)source->loadNextPage();
    }
    return viewControllerAtIndex(i + 1);
}

void VoruzaCommonAssetPageViewController::pageViewControllerWillTransition(
    ui::PageViewController&, const std::vector<std::shared_ptr<ui::ViewController>>& pending)
{
    // Both controls belong to a settled page; the arriving page turns the open button on again in
    // viewDidAppear.
    if (auto host = pageNumberDelegate()) {
        host->enableOpenButton(false);
        host->hideMultiSelectButton();
    }
    if (!pending.empty())
        if (auto* next = dynamic_cast<VoruzaCommonAssetViewController*>(pending.front().get()))
            index_ = next->assetIndex();
}

void VoruzaCommonAssetPageViewController::pageViewControllerDidFinishAnimating(
    ui::PageViewController&, bool /*finished*/, const std::vector<std::shared_ptr<ui::ViewController>>& /*previous*/,
    bool completed)
{
    // An abandoned turn tells nothing: the open button stays off until the page reports again.
    if (!completed)
        return;
    // index_ was set when this turn began.
    if (auto host = pageNumberDelegate())
        host->setCurrentAssetFromIndex(index_);
}
