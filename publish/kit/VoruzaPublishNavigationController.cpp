#include "publish/kit/VoruzaPublishNavigationController.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageNamed.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

cg::Font kitFont(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<VoruzaPublishNavigationBar> VoruzaPublishNavigationBar::create(const ui::Rect& frame)
{
    auto bar = make<VoruzaPublishNavigationBar>();
    bar->setOpaque(false);
    bar->setFrame(frame.size.height > 0 ? frame : ui::Rect{frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    bar->setUp(GXBarColors::Appearance);
    bar->setTranslucent(false);
    return bar;
}

void VoruzaPublishNavigationBar::Appearance::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes) const
{
    record("titleTextAttributes",
           [attributes](VoruzaPublishNavigationBar& bar) { bar.setTitleTextAttributes(attributes); });
}

void VoruzaPublishNavigationBar::Appearance::setTintColor(std::optional<ui::Color> color) const
{
    record("tintColor", [color](VoruzaPublishNavigationBar& bar) { bar.setTintColor(color); });
}

void VoruzaPublishNavigationBar::Appearance::setBackgroundColor(ui::Color color) const
{
    record("backgroundColor", [color](VoruzaPublishNavigationBar& bar) { bar.setBackgroundColor(color); });
}

std::shared_ptr<VoruzaPublishNavigationController> VoruzaPublishNavigationController::create()
{
    auto navigation = make<VoruzaPublishNavigationController>();
    navigation->customizeNavigationBar();
    navigation->setModalPresentationCapturesStatusBarAppearance(true);
    return navigation;
}

std::shared_ptr<VoruzaPublishNavigationController>
VoruzaPublishNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto navigation = makeKitNavigation<VoruzaPublishNavigationController>(root);
    navigation->customizeNavigationBar();
    navigation->setModalPresentationCapturesStatusBarAppearance(true);
    return navigation;
}

std::shared_ptr<ui::NavigationBar> VoruzaPublishNavigationController::makeNavigationBar(const ui::Rect& frame)
{
    return VoruzaPublishNavigationBar::create(frame);
}

void VoruzaPublishNavigationController::customizeNavigationBar()
{
    navigationBar()->setTranslucent(false);
    static ns::dispatch::OnceFlag once;
    ns::dispatch::once(once, [] {
        VoruzaCommonResources::loadCustomFont(kTitleFont);
        VoruzaCommonResources::loadCustomFont(kRegularFont);
    });
    // Recorded again for each bar: the kit's bars record their items' look as each is set up, and of two records
    // for an item in this bar (one of the kit's bars too) the later wins, so a look recorded once would lose to any
    // kit bar made since.
    {
        auto bar = VoruzaPublishNavigationBar::appearance();
        cg::TextAttributes title;
        title.font = kitFont(kTitleFont, kTitleFontSize);
        title.foregroundColor = FolivoColor::sdkTextColor();
        bar.setTitleTextAttributes(title);
        bar.setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
        bar.setTintColor(FolivoColor::sdkTintColor());

        auto items = ui::BarButtonItem::appearanceWhenContainedIn<VoruzaPublishNavigationBar>();
        cg::TextAttributes item;
        item.font = kitFont(kTitleFont, kItemFontSize);
        items.setTitleTextAttributes(item, ui::ControlStateNormal);
        items.setBackButtonTitlePositionAdjustment({-5, -1}, ui::BarMetrics::Default);

        // The arrow keeps its whole width as the left cap, so it is never stretched.
        if (cg::Image back = ui::imageNamed("back", GXKitBundle::bundle())) {
            back = back.resizableImageWithCapInsets({0, back.size().width, 0, 0});
            auto bars = ui::NavigationBar::appearanceWhenContainedIn<VoruzaPublishNavigationController>();
            bars.setBackIndicatorImage(back);
            bars.setBackIndicatorTransitionMaskImage(back);
        }
    }
}
