#include "device/kit/core/CirraneKitAutolayoutUtility.h"

#include "platform/ui/kernel/View.h"

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::LayoutRelation;

namespace {
std::shared_ptr<ui::View> superviewOf(const std::shared_ptr<ui::View>& view)
{
    auto* super = view ? view->superview() : nullptr;
    return super ? std::static_pointer_cast<ui::View>(super->shared_from_this()) : nullptr;
}

ui::LayoutConstraintPtr toSuper(const std::shared_ptr<ui::View>& view, LayoutAttribute attribute, double constant,
                                float priority = ui::LayoutPriorityRequired)
{
    auto c =
        LayoutConstraint::create(view, attribute, LayoutRelation::Equal, superviewOf(view), attribute, 1, constant);
    c->setPriority(priority);
    return c;
}

ui::LayoutConstraintPtr pin(const std::shared_ptr<ui::View>& view, LayoutAttribute attribute, double constant,
                            LayoutRelation relation = LayoutRelation::Equal)
{
    return LayoutConstraint::create(view, attribute, relation, nullptr, LayoutAttribute::NotAnAttribute, 1, constant);
}
} // namespace

ui::LayoutConstraintPtr CirraneKitAutolayoutUtility::constraintToPinWidth(const std::shared_ptr<ui::View>& view,
                                                                          double width)
{
    return pin(view, LayoutAttribute::Width, width);
}

ui::LayoutConstraintPtr CirraneKitAutolayoutUtility::constraintToPinHeight(const std::shared_ptr<ui::View>& view,
                                                                           double height)
{
    return pin(view, LayoutAttribute::Height, height);
}

ui::LayoutConstraintPtr
CirraneKitAutolayoutUtility::constraintToCenterVerticallyInSuperView(const std::shared_ptr<ui::View>& view,
                                                                     double offset)
{
    return toSuper(view, LayoutAttribute::CenterY, offset);
}

ui::LayoutConstraintPtr
CirraneKitAutolayoutUtility::constraintToCenterHorizontallyInSuperView(const std::shared_ptr<ui::View>& view,
                                                                       double offset)
{
    return toSuper(view, LayoutAttribute::CenterX, offset);
}

std::vector<ui::LayoutConstraintPtr>
CirraneKitAutolayoutUtility::constraintsToPinToSuperViewInAllDirections(const std::shared_ptr<ui::View>& view)
{
    return {toSuper(view, LayoutAttribute::Left, 0), toSuper(view, LayoutAttribute::Right, 0),
            toSuper(view, LayoutAttribute::Top, 0), toSuper(view, LayoutAttribute::Bottom, 0)};
}

std::vector<ui::LayoutConstraintPtr>
CirraneKitAutolayoutUtility::constraintsToCenterInSuperView(const std::shared_ptr<ui::View>& view, ui::Size offset)
{
    return {toSuper(view, LayoutAttribute::CenterX, offset.width),
            toSuper(view, LayoutAttribute::CenterY, offset.height)};
}

void CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(const std::shared_ptr<ui::View>& view)
{
    if (auto super = superviewOf(view))
        super->addConstraints(constraintsToPinToSuperViewInAllDirections(view));
}

void CirraneKitAutolayoutUtility::centerInSuperviewWithSize(const std::shared_ptr<ui::View>& view, ui::Size size)
{
    auto super = superviewOf(view);
    if (!super)
        return;
    super->addConstraint(constraintToCenterVerticallyInSuperView(view, 0));
    super->addConstraint(constraintToCenterHorizontallyInSuperView(view, 0));
    view->addConstraint(constraintToPinWidth(view, size.width));
    view->addConstraint(constraintToPinHeight(view, size.height));
}

void CirraneKitAutolayoutUtility::centerWithinAndFitToSuperViewKeepingAspectRatio(const std::shared_ptr<ui::View>& view,
                                                                                  double ratio, ui::Size maxSize)
{
    auto super = superviewOf(view);
    if (!super)
        return;
    super->addConstraint(toSuper(view, LayoutAttribute::Width, 0, 800));
    super->addConstraint(toSuper(view, LayoutAttribute::Height, 0, 800));
    view->addConstraint(pin(view, LayoutAttribute::Width, maxSize.width, LayoutRelation::LessThanOrEqual));
    view->addConstraint(pin(view, LayoutAttribute::Height, maxSize.height, LayoutRelation::LessThanOrEqual));
    auto aspect = LayoutConstraint::create(view, LayoutAttribute::Height, LayoutRelation::Equal, view,
                                           LayoutAttribute::Width, ratio, 0);
    aspect->setPriority(1000);
    view->addConstraint(aspect);
    super->addConstraint(toSuper(view, LayoutAttribute::CenterY, 0, 1000));
    super->addConstraint(toSuper(view, LayoutAttribute::CenterX, 0, 1000));
}
