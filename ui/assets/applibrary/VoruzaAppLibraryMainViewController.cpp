/*
 * Builds the catalogue's navigation controller around its container and styles its bars. The
 * container is the first child, so each hand-over looks it up there and is skipped when it is
 * absent. The cloud is kept here and passed down both when it is set and when the view loads.
 * Closing the catalogue runs the presenter's dismiss block, which takes the screen down, and then
 * the success block.
 */
#include "ui/assets/applibrary/VoruzaAppLibraryMainViewController.h"
#include "platform/ui/controls/Control.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/Control.h"
#include "ui/assets/applibrary/VoruzaAppLibraryContainerViewController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "platform/ui/controls/Control.h"

using Main = VoruzaAppLibraryMainViewController;

std::shared_ptr<Main> VoruzaAppLibraryMainViewController::createFromStoryboard(ui::Storyboard& storyboard)
{
    auto navigation = make<Main>();
    // The container comes from the same storyboard by its identifier, so that scene must be
    // registered before this builder runs.
    navigation->setViewControllers(
        {storyboard.instantiateViewControllerWithIdentifier(VoruzaAppLibraryContainerViewController::kSceneIdentifier)},
        false);
    // The container reads the order and filter as its list embeds, which may come before this view loads.
    if (auto root = navigation->container())
        root->setMainViewController(navigation);
    return navigation;
}

// Gives nullptr when there is no child yet or the first child is of another class; callers test
// for that. It takes the front child and not the top one, so it still finds the container while an
// account view is pushed over it.
std::shared_ptr<VoruzaAppLibraryContainerViewController> VoruzaAppLibraryMainViewController::container() const
{
    const auto& children = viewControllers();
    return children.empty() ? nullptr
                            : std::dynamic_pointer_cast<VoruzaAppLibraryContainerViewController>(children.front());
}

void VoruzaAppLibraryMainViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    // Stored even when no container exists, since viewDidLoad hands it over again.
    cloud_ = std::move(cloud);
    if (auto root = container())
        root->setCloud(cloud_);
}

void VoruzaAppLibraryMainViewController::dismissViewControllerAnimated(bool, std::function<void()>)
{
    // Each block is copied before it runs, so the callable stays alive even if the block replaces
    // the member. The dismiss block goes first, so the presenter has stopped listening to notices
    // and asked its parent to dismiss by the time the caller hears of success.
    if (auto dismiss = dismissBlock_)
        dismiss();
    if (auto success = successBlock_)
        success();
}

unsigned long VoruzaAppLibraryMainViewController::supportedInterfaceOrientations() const
{
    // Every idiom but the phone may turn to all four orientations; the phone stays upright.
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Phone)
        return ui::interfaceOrientationMaskOf(ui::InterfaceOrientation::Portrait) |
               ui::interfaceOrientationMaskOf(ui::InterfaceOrientation::PortraitUpsideDown) |
               ui::interfaceOrientationMaskOf(ui::InterfaceOrientation::LandscapeLeft) |
               ui::interfaceOrientationMaskOf(ui::InterfaceOrientation::LandscapeRight);
    return ui::interfaceOrientationMaskOf(ui::InterfaceOrientation::Portrait);
}

void VoruzaAppLibraryMainViewController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    if (auto root = container()) {
        root->setCloud(cloud_);
        // shared_from_this needs this controller to be owned by a shared_ptr already, as it is
        // when createFromStoryboard made it.
        root->setMainViewController(std::static_pointer_cast<Main>(shared_from_this()));
    }
    // The catalogue fills the screen as it turns.
    view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Loaded before the title looks its font up by name; a lookup that finds nothing falls back to
    // the system font at the same size, 20.
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    // The content starts under the bar, so the banner and the list are not covered by it.
    navigationBar()->setTranslucent(false);
    cg::TextAttributes title;
    title.font = cg::Font::fontWithName("VoruzaClean-Light", 20).value_or(cg::Font::systemFont(20));
    title.foregroundColor = cg::Color{0, 0, 0, 1};
    // A missing picture becomes an empty image, so the styling below carries on without it.
    auto image = [](const char* name) { return VoruzaUXCommon::imageNamed(name).value_or(cg::Image()); };
    // The styling is limited to bars inside this class, so the host application's own navigation
    // bars keep their look.
    const auto bars = ui::NavigationBar::appearanceWhenContainedIn<Main>();
    bars.setTitleTextAttributes(title);
    bars.setTintColor(cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    bars.setShadowImage(image("navbar-shadow"));
    bars.setBackgroundImage(image("navbar-background"), ui::BarMetrics::Default);
    bars.setBackIndicatorImage(image("navbar-back-arrow"));
    bars.setBackIndicatorTransitionMaskImage(image("navbar-back-arrow"));
    ui::BarButtonItem::appearanceWhenContainedIn<Main>().setTitleTextAttributes(title, ui::ControlStateNormal);
}
