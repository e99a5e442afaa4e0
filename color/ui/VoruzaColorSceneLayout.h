#pragma once

#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/View.h"

// The colour scenes place their views by constraints; these make and activate one.
namespace voruzacolor {

// item.attribute = toItem.toAttribute × multiplier + constant
ui::LayoutConstraintPtr pin(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute,
                            const std::shared_ptr<ui::View>& toItem, ui::LayoutAttribute toAttribute,
                            double constant = 0, double multiplier = 1);
// item.attribute = constant (a width or a height).
ui::LayoutConstraintPtr pinSize(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute, double constant);

// Changes the constant only when it differs, so a layout pass that sets it settles.
void setConstant(const ui::LayoutConstraintPtr& constraint, double constant);

} // namespace voruzacolor
