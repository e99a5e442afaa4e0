#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

// Attributes and relations with the platform's numbering. Leading and trailing are left and right here.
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

enum class LayoutConstraintAxis : long { Horizontal = 0, Vertical = 1 };

using LayoutPriority = float;
constexpr LayoutPriority LayoutPriorityRequired = 1000;
constexpr LayoutPriority LayoutPriorityDefaultHigh = 750;
constexpr LayoutPriority LayoutPriorityDefaultLow = 250;
constexpr LayoutPriority LayoutPriorityFittingSizeLevel = 50;

// first.attribute <relation> second.attribute * multiplier + constant, installed on a view that holds both
// items. Setting the constant or the priority of an installed constraint changes the layout in place.
class LayoutConstraint : public ns::Object {
public:
    // Raises ns::InvalidArgumentException for the pairs the platform refuses: a position against a bare
    // constant, a horizontal against a vertical attribute, leading or trailing against left or right, a
    // position against a size.
    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                    LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                                    LayoutAttribute toAttribute, double multiplier, double constant);

    std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    // Null for a constant.
    std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    LayoutPriority priority() const { return priority_; }
    void setPriority(LayoutPriority priority);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // Installed on the items' nearest common ancestor; activating items without one raises
    // ns::GenericNamedException "NSGenericException".
    bool isActive() const { return holder_ != nullptr; }
    void setActive(bool active);
    static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // The view that holds it, null when inactive.
    View* holder() const { return holder_; }
    // One line naming the items and the relation, for the log.
    std::string describe() const;

private:
    friend class View;
    friend class LayoutEngine;
    LayoutConstraint() = default;

    std::weak_ptr<View> firstItem_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    std::weak_ptr<View> secondItem_;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    LayoutPriority priority_ = LayoutPriorityRequired;
    std::string identifier_;
    View* holder_ = nullptr;
    // When it was installed: of conflicting required constraints the later one is broken.
    std::uint64_t installedOrder_ = 0;
    bool conflictLogged_ = false;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

} // namespace ui
