/*
 * Keeps the extraction popup's navigation stack and passes what the presenter gives it down to the
 * first screen. create, both setters and viewDidLoad end up in handOverToRoot, which repeats the
 * whole hand-over each time, so the file and the preview may come in either order, before or after
 * loading. registerScenes supplies the builders and segues by which the file browser makes the
 * popup's screens. The appearance methods turn the popup's direct calls into begin and end pairs
 * for the top screen. Closing goes through the asset browser, held weakly, unless a dismiss block
 * takes its place.
 */
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaCommonPopupViewController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include <cmath>

namespace {

constexpr double kPanelWidth = VoruzaStoragePSDContainerViewController::kPanelWidth;
constexpr double kPanelHeight = VoruzaStoragePSDContainerViewController::kPanelHeight;
constexpr double kPanelCornerRadius = 3;

} // namespace

std::shared_ptr<VoruzaStoragePSDMainViewController>
VoruzaStoragePSDMainViewController::create(std::shared_ptr<ui::ViewController> root)
{
    auto navigation = make<VoruzaStoragePSDMainViewController>();
    if (root)
        navigation->setViewControllers({root}, false);
    // This waits until make has returned, because the hand-over calls shared_from_this, which
    // needs an owning shared_ptr. With no root the stack is empty and the call does nothing.
    navigation->handOverToRoot();
    return navigation;
}

void VoruzaStoragePSDMainViewController::registerScenes()
{
    using Browser = VoruzaUXFileBrowser;
    using Explorer = VoruzaStoragePSDLayerExplorerViewController;
    using Grid = VoruzaStoragePSDCollectionsViewController;
    using Preview = VoruzaStoragePSDLayerPreviewViewController;
    // A std::string, so that the explorer scene's builder can capture its own copy and still use
    // it after this method has returned.
    const std::string mainGrid = VoruzaStoragePSDMainCollectionViewController::kStoryboardIdentifier;
    Browser::registerScene(mainGrid, [] { return VoruzaStoragePSDMainCollectionViewController::create(); });
    // Builds from the inside out: the grid is instantiated by name, embedded in a new container,
    // and the container becomes the root of a new navigation controller. The grid's scene is
    // looked up when this builder runs, not when it is registered.
    Browser::registerScene(Browser::kPSDExplorerScene, [mainGrid] {
        auto container = VoruzaStoragePSDContainerViewController::create();
        container->embedCollectionViewController(Browser::instantiateViewControllerWithIdentifier(mainGrid));
        return std::static_pointer_cast<ui::ViewController>(create(container));
    });
    Browser::registerScene(Explorer::kStoryboardIdentifier, [] { return Explorer::create(); });
    Browser::registerScene(Grid::kStoryboardIdentifier, [] { return Grid::create(); });
    Browser::registerScene(Preview::kStoryboardIdentifier, [] { return Preview::create(); });
    ui::Storyboard::Segue embed;
    embed.identifier = Explorer::kEmbedGridSegue;
    embed.kind = ui::StoryboardSegueKind::Embed;
    embed.destination = Grid::kStoryboardIdentifier;
    // The cast is unchecked. It holds because this segue is registered under the explorer's
    // identifier alone, whose builder makes an Explorer.
    embed.container = [](ui::ViewController& source) {
        return static_cast<Explorer&>(source).layersCollectionViewContainer;
    };
    Browser::registerSegue(Explorer::kStoryboardIdentifier, embed);
    // The main grid and every level's grid open a group in a deeper explorer and show a layer large.
    for (const std::string& scene : {mainGrid, std::string(Grid::kStoryboardIdentifier)}) {
        ui::Storyboard::Segue group;
        group.identifier = Grid::kLoadLayerGroupSegue;
        group.kind = ui::StoryboardSegueKind::Show;
        group.destination = Explorer::kStoryboardIdentifier;
        Browser::registerSegue(scene, group);
        ui::Storyboard::Segue preview;
        preview.identifier = Grid::kPreviewLayerSegue;
        preview.kind = ui::StoryboardSegueKind::Modal;
        preview.destination = Preview::kStoryboardIdentifier;
        Browser::registerSegue(scene, preview);
    }
}

// Looks at the bottom of the stack, not the top, so a pushed explorer does not disturb it. If no
// container is there, root_ keeps its value and nothing is passed on. On early calls the preview
// and the file may still be empty; the next setter hands them over again.
void VoruzaStoragePSDMainViewController::handOverToRoot()
{
    const auto& children = viewControllers();
    auto container = children.empty()
                         ? nullptr
                         : std::dynamic_pointer_cast<VoruzaStoragePSDContainerViewController>(children.front());
    if (!container)
        return;
    root_ = container;
    container->setMainViewController(std::static_pointer_cast<VoruzaStoragePSDMainViewController>(shared_from_this()));
    container->setPsdPreview(preview_);
    container->setCurrentAsset(asset_);
}

void VoruzaStoragePSDMainViewController::setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset)
{
    asset_ = std::move(asset);
    handOverToRoot();
}

void VoruzaStoragePSDMainViewController::setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview)
{
    preview_ = std::move(preview);
    handOverToRoot();
}

// Centres a panel of fixed size on whole points: a 1024 x 768 window gives x = (1024 - 600) / 2 =
// 212 and y = (768 - 680) / 2 = 44.
ui::Rect VoruzaStoragePSDMainViewController::panelFrameInWindowOfSize(ui::Size window)
{
    return {std::round(std::abs(window.width - kPanelWidth) / 2),
            std::round(std::abs(window.height - kPanelHeight) / 2), kPanelWidth, kPanelHeight};
}

void VoruzaStoragePSDMainViewController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // The container has the kit's own toolbar.
    setNavigationBarHidden(true);
    handOverToRoot();
    // The fonts are loaded before the lookup by name. If the lookup still yields nothing, the
    // system font takes over at the same 20 points.
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    cg::TextAttributes title;
    title.font = cg::Font::fontWithName("VoruzaClean-Light", 20).value_or(cg::Font::systemFont(20));
    title.foregroundColor = cg::Color{1, 1, 1, 1};
    // Limited to navigation bars inside this controller, so titles elsewhere keep their look.
    ui::NavigationBar::appearanceWhenContainedIn<VoruzaStoragePSDMainViewController>().setTitleTextAttributes(title);
}

// Runs twice for a popup's direct call. The first pass finds the controller not visible, sets the
// flag and begins its own transition, which calls this method again. The flag sends that second
// pass to the last lines, which begin the top screen's transition. Without it the second pass
// could begin yet another transition and recurse.
void VoruzaStoragePSDMainViewController::viewWillAppear(bool animated)
{
    ui::NavigationController::viewWillAppear(animated);
    if (!isVisible() && !enteringAppearance_) {
        // Told by the popup's direct call: the stack takes its own appearance, so that a screen pushed later (a
        // group's explorer) and the one it covers hear theirs.
        enteringAppearance_ = true;
        beginAppearanceTransition(true, animated);
        endAppearanceTransition();
        enteringAppearance_ = false;
        return;
    }
    if (auto top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void VoruzaStoragePSDMainViewController::viewDidAppear(bool animated)
{
    ui::NavigationController::viewDidAppear(animated);
    // The end below needs a begin to close, so a top screen that is not visible yet is given its
    // begin first.
    if (auto top = topViewController(); top && !top->isVisible())
        top->beginAppearanceTransition(true, animated);
    if (auto top = topViewController())
        top->endAppearanceTransition();
}

void VoruzaStoragePSDMainViewController::viewWillLayoutSubviews()
{
    ui::NavigationController::viewWillLayoutSubviews();
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad)
        return;
    auto app = ui::Application::sharedApplication();
    auto key = app ? app->keyWindow() : nullptr;
    if (!key)
        return;
    ui::Size size = key->frame().size;
    // Before 8.0 the window's frame does not turn with the interface.
    if (ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0 &&
        ui::interfaceOrientationIsLandscape(app->statusBarOrientation()))
        size = {size.height, size.width};
    auto root = view();
    // In landscape before 8.0 a 768 x 1024 frame has become 1024 x 768 by now, so the panel lands
    // at 212, 44 and not at 84, 172.
    root->setFrame(panelFrameInWindowOfSize(size));
    root->layer()->setCornerRadius(kPanelCornerRadius);
    // The radius alone does not clip sublayers; the mask cuts the screens' content to the rounded
    // corners.
    root->layer()->setMasksToBounds(true);
}

void VoruzaStoragePSDMainViewController::didReceiveMemoryWarning()
{
    ui::NavigationController::didReceiveMemoryWarning();
    // A failed clear is only logged. The error may still be null then, hence the check before its
    // description is read.
    ns::ErrorPtr error;
    if (!VoruzaCommonCache::sharedCache()->clearCache(VoruzaStorageSessionCacheID, &error))
        ns::logWarning("the storage cache was not cleared: " + (error ? error->description() : std::string()));
}

void VoruzaStoragePSDMainViewController::dismissPSD()
{
    if (dismissDisabled_)
        return;
    if (auto browser = browser_.lock())
        VoruzaCommonPopupViewController::dismissPopupViewController(*browser);
}

// The animation argument is ignored, and dismissDisabled_ is not consulted on this path; it holds
// back dismissPSD.
void VoruzaStoragePSDMainViewController::dismissViewControllerAnimated(bool, std::function<void()> completion)
{
    if (dismissBlock_) {
        // Copied first, because the block may replace or clear dismissBlock_ while it runs, which
        // would destroy the function being executed.
        auto block = dismissBlock_;
        block();
        if (completion)
            completion();
        return;
    }
    auto browser = browser_.lock();
    if (!browser)
        return;
    // The empty list goes out before the browser starts to close, so the caller has its answer by
    // the time the completion runs.
    if (auto success = browser->successBlock())
        success({});
    browser->dismissViewControllerAnimated(false, std::move(completion));
}
