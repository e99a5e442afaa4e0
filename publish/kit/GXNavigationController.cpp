#include "publish/kit/GXNavigationController.h"

#include "platform/ui/kernel/View.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/base/FolivoColor.h"

std::shared_ptr<GXNavigationController> GXNavigationController::create()
{
    auto navigation = makeKitNavigation<GXNavigationController>(nullptr);
    navigation->view()->setTintColor(FolivoColor::folivoBlueColor());
    return navigation;
}

std::shared_ptr<GXNavigationController>
GXNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    return makeKitNavigation<GXNavigationController>(root);
}

std::shared_ptr<ui::NavigationBar> GXNavigationController::makeNavigationBar(const ui::Rect& frame)
{
    return GXNavigationBar::create(frame);
}

std::shared_ptr<GXNavigationBar> GXNavigationController::kitNavigationBar()
{
    return std::static_pointer_cast<GXNavigationBar>(navigationBar());
}

void GXNavigationController::viewDidAppear(bool animated)
{
    ui::NavigationController::viewDidAppear(animated);
    if (viewControllers().size() != 1) {
        return;
    }
    auto root = viewControllers().front()->viewIfLoaded();
    auto edges = root ? root->superviewPtr() : nullptr;
    if (!edges) {
        return;
    }
    // "V:|[rootView]|" and "H:|[rootView]|": the four edges against the root's superview, at the distances the
    // controller placed it (below an opaque bar), so the pins agree with its frame. Pins of an earlier appearance
    // give way to these rather than piling up.
    if (!vcConstraints_.empty()) {
        ui::LayoutConstraint::deactivateConstraints(vcConstraints_);
    }
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    const ui::Rect frame = root->frame(), outer = edges->bounds();
    vcConstraints_ = {
        LayoutConstraint::create(root, LayoutAttribute::Top, LayoutRelation::Equal, edges, LayoutAttribute::Top, 1,
                                 frame.minY() - outer.minY()),
        LayoutConstraint::create(edges, LayoutAttribute::Bottom, LayoutRelation::Equal, root, LayoutAttribute::Bottom,
                                 1, outer.maxY() - frame.maxY()),
        LayoutConstraint::create(root, LayoutAttribute::Leading, LayoutRelation::Equal, edges, LayoutAttribute::Leading,
                                 1, frame.minX() - outer.minX()),
        LayoutConstraint::create(edges, LayoutAttribute::Trailing, LayoutRelation::Equal, root,
                                 LayoutAttribute::Trailing, 1, outer.maxX() - frame.maxX()),
    };
    view()->addConstraints(vcConstraints_);
}
