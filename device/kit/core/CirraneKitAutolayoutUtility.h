#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/LayoutConstraint.h"

#include <memory>
#include <vector>

namespace ui {
class View;
}

// Layout-constraint shortcuts of the kit. "constraint…" forms return records without adding them; the
// others add them where they belong. A view without a superview gets nothing against it.
struct CirraneKitAutolayoutUtility {
    static ui::LayoutConstraintPtr constraintToPinWidth(const std::shared_ptr<ui::View>& view, double width);
    static ui::LayoutConstraintPtr constraintToPinHeight(const std::shared_ptr<ui::View>& view, double height);
    static ui::LayoutConstraintPtr constraintToCenterVerticallyInSuperView(const std::shared_ptr<ui::View>& view,
                                                                           double offset);
    static ui::LayoutConstraintPtr constraintToCenterHorizontallyInSuperView(const std::shared_ptr<ui::View>& view,
                                                                             double offset);
    // [left, right, top, bottom].
    static std::vector<ui::LayoutConstraintPtr>
    constraintsToPinToSuperViewInAllDirections(const std::shared_ptr<ui::View>& view);
    // [centre x, centre y].
    static std::vector<ui::LayoutConstraintPtr> constraintsToCenterInSuperView(const std::shared_ptr<ui::View>& view,
                                                                               ui::Size offset);
    static void pinToSuperViewInAllDirections(const std::shared_ptr<ui::View>& view);
    static void centerInSuperviewWithSize(const std::shared_ptr<ui::View>& view, ui::Size size);
    static void centerWithinAndFitToSuperViewKeepingAspectRatio(const std::shared_ptr<ui::View>& view, double ratio,
                                                                ui::Size maxSize);
};
