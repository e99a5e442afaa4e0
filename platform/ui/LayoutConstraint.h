#pragma once

#include <memory>

namespace ui {

class View;

// Attributes and relations with the platform's numbering.
enum class LayoutAttribute : long {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
};
enum class LayoutRelation : long { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

constexpr float LayoutPriorityRequired = 1000;

// first.attribute <relation> second.attribute * multiplier + constant. A record only: views keep the
// constraints they are given; the solver comes with the first screen laid out by them.
struct LayoutConstraint {
    std::weak_ptr<View> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation = LayoutRelation::Equal;
    std::weak_ptr<View> secondItem; // empty for a constant
    LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute;
    double multiplier = 1;
    double constant = 0;
    float priority = LayoutPriorityRequired;

    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                    LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                                    LayoutAttribute toAttribute, double multiplier, double constant)
    {
        auto c = std::make_shared<LayoutConstraint>();
        c->firstItem = item;
        c->firstAttribute = attribute;
        c->relation = relation;
        c->secondItem = toItem;
        c->secondAttribute = toAttribute;
        c->multiplier = multiplier;
        c->constant = constant;
        return c;
    }
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

} // namespace ui
