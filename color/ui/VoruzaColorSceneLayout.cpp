/*
 * Builds equality constraints between views, already active, and returns them so that a caller can
 * keep one and move it later through setConstant.
 */
#include "color/ui/VoruzaColorSceneLayout.h"

namespace voruzacolor {

ui::LayoutConstraintPtr pin(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute,
                            const std::shared_ptr<ui::View>& toItem, ui::LayoutAttribute toAttribute, double constant,
                            double multiplier)
{
    // Only item leaves autoresizing; otherwise its frame would turn into constraints that conflict
    // with this one.
    item->setTranslatesAutoresizingMaskIntoConstraints(false);
    // create takes the multiplier before the constant, the reverse of this function's own
    // parameters.
    auto constraint = ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, toItem, toAttribute,
                                                   multiplier, constant);
    constraint->setActive(true);
    return constraint;
}

ui::LayoutConstraintPtr pinSize(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute, double constant)
{
    item->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto constraint = ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, nullptr,
                                                   ui::LayoutAttribute::NotAnAttribute, 1, constant);
    constraint->setActive(true);
    return constraint;
}

void setConstant(const ui::LayoutConstraintPtr& constraint, double constant)
{
    // A null constraint is ignored.
    if (constraint && constraint->constant() != constant) {
        constraint->setConstant(constant);
    }
}

} // namespace voruzacolor
