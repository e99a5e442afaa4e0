/*
 * Checks, installs and describes the linear relations that layout is solved from. A constraint is
 * validated once, at creation, and then sits inert until activation walks up from the first item
 * to the nearest view that also contains the second and adds it there. From then on the holder
 * pointer marks it as active, and later changes to its constant or priority are passed to that
 * holder. The items are held weakly, so they are looked up again at each use and may be gone.
 */
#include "platform/ui/kernel/LayoutConstraint.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/ui/kernel/View.h"

#include <cstdio>

namespace ui {

namespace {

// Two attributes may be paired when their kinds match. CenterX has a kind of its own because it
// goes with left/right and with leading/trailing, which do not go with each other; vertical
// positions have one set of names, so CenterY needs no such split.
enum class Kind { None, XPosition, XCenter, YPosition, LeadingTrailing, Size };

Kind kindOf(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
        return Kind::XPosition;
    case LayoutAttribute::CenterX:
        return Kind::XCenter;
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
        return Kind::LeadingTrailing;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::CenterY:
        return Kind::YPosition;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        return Kind::Size;
    default:
        return Kind::None;
    }
}

// The table is indexed by the attribute's number, so its order must follow LayoutAttribute. A
// negative number turns into a huge index and gives "?" like one past the end.
const char* nameOf(LayoutAttribute a)
{
    static const char* const names[] = {"notAnAttribute", "left",  "right",  "top",     "bottom", "leading",
                                        "trailing",       "width", "height", "centerX", "centerY"};
    const auto i = static_cast<std::size_t>(a);
    return i < std::size(names) ? names[i] : "?";
}

// The centre goes with either way of naming the sides.
bool isHorizontalPosition(Kind k)
{
    return k == Kind::XPosition || k == Kind::XCenter || k == Kind::LeadingTrailing;
}

} // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                           LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                                           LayoutAttribute toAttribute, double multiplier,
                                                           double constant)
{
    const Kind first = kindOf(attribute);
    const Kind second = kindOf(toAttribute);
    if (!item || first == Kind::None) {
        throw ns::InvalidArgumentException("Constraint items must each be a view, with an attribute");
    }
    // Without a full second side only a size makes sense: width == 100 passes, left == 100 throws.
    // The inner check then refuses a half-given side, such as a view without an attribute or an
    // attribute without a view.
    if (!toItem || second == Kind::None) {
        if (first != Kind::Size) {
            throw ns::InvalidArgumentException(
                "A constraint cannot be made that sets a location equal to a constant. Location attributes must be "
                "specified in pairs");
        }
        if (toItem || toAttribute != LayoutAttribute::NotAnAttribute) {
            throw ns::InvalidArgumentException("A constraint against a constant takes no second item or attribute");
        }
    } else if (first != second && !(isHorizontalPosition(first) && isHorizontalPosition(second) &&
                                    (first == Kind::XCenter || second == Kind::XCenter))) {
        // Left against leading gets its own message, as both are horizontal and the mistake is
        // easy to make; left against top gets the general one, with both names.
        const bool mixedHorizontal = (first == Kind::XPosition && second == Kind::LeadingTrailing) ||
                                     (first == Kind::LeadingTrailing && second == Kind::XPosition);
        throw ns::InvalidArgumentException(
            mixedHorizontal ? std::string("A constraint cannot be made between a leading/trailing attribute and a "
                                          "right/left attribute. Use leading/trailing for both or neither")
                            : std::string("Invalid pairing of layout attributes: ") + nameOf(attribute) + " and " +
                                  nameOf(toAttribute));
    } else if (first != Kind::Size && multiplier == 0) {
        // A zero factor would drop the second item from the equation and leave a position tied to
        // a bare constant, the very case refused above.
        throw ns::InvalidArgumentException("A multiplier of 0 with a location attribute makes an illegal constraint");
    }
    // The constructor is private, so std::make_shared cannot reach it. The object must be owned by
    // a shared_ptr, since activation calls shared_from_this.
    std::shared_ptr<LayoutConstraint> c(new LayoutConstraint);
    c->firstItem_ = item;
    c->firstAttribute_ = attribute;
    c->relation_ = relation;
    c->secondItem_ = toItem;
    c->secondAttribute_ = toItem ? toAttribute : LayoutAttribute::NotAnAttribute;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

void LayoutConstraint::setConstant(double constant)
{
    setObservedValue("constant", constant_, constant);
    // An inactive constraint has nobody to tell; its value is read when it is next put into a
    // solver.
    if (holder_) {
        holder_->constraintChanged(*this);
    }
}

void LayoutConstraint::setPriority(LayoutPriority priority)
{
    setObservedValue("priority", priority_, priority);
    if (holder_) {
        holder_->constraintChanged(*this);
    }
}

void LayoutConstraint::setActive(bool active)
{
    if (active == isActive()) {
        return;
    }
    // Taken before the removal as well, so the constraint outlives the call even if the holder had
    // the last other reference to it.
    auto self = std::static_pointer_cast<LayoutConstraint>(shared_from_this());
    if (!active) {
        holder_->removeConstraint(this);
        return;
    }
    auto first = firstItem();
    auto second = secondItem();
    // With one item the constraint is held by that item itself, as for a fixed width.
    View* common = first.get();
    if (second) {
        common = nullptr;
        // Climbs from the first item, itself included, and stops at the first view that contains
        // the second. For siblings A and B in P, A does not contain B but P does, so P holds the
        // constraint. A first item that is gone leaves no ancestor and ends in the exception
        // below.
        for (View* v = first.get(); v && !common; v = v->superview()) {
            if (second->isDescendantOfView(v)) {
                common = v;
            }
        }
    }
    if (!common) {
        throw ns::GenericNamedException("NSGenericException", "Unable to activate constraint with items " + describe() +
                                                                  " because they have no common ancestor");
    }
    common->addConstraint(self);
}

void LayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // They are installed in the order given, which decides which of two conflicting required ones
    // is broken. An exception stops the loop and leaves the earlier ones active.
    for (const auto& c : constraints) {
        if (c) {
            c->setActive(true);
        }
    }
}

void LayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints) {
        if (c) {
            c->setActive(false);
        }
    }
}

// A factor of 1, a zero constant beside a second item and a required priority are left out. Width
// as twice a height plus 8 at priority 750 reads like <View:0x1.width == 2*View:0x2.height +8
// @750>.
std::string LayoutConstraint::describe() const
{
    auto name = [](const std::shared_ptr<View>& v) {
        if (!v) {
            return std::string("nil");
        }
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(v.get()));
        return std::string(v->className()) + ":" + address;
    };
    const char* relation = relation_ == LayoutRelation::Equal             ? "=="
                           : relation_ == LayoutRelation::LessThanOrEqual ? "<="
                                                                          : ">=";
    std::string text = "<" + (identifier_.empty() ? std::string() : identifier_ + " ") + name(firstItem()) + "." +
                       nameOf(firstAttribute_) + " " + relation + " ";
    char number[64];
    if (auto second = secondItem()) {
        std::snprintf(number, sizeof number, "%g*", multiplier_);
        text +=
            (multiplier_ != 1 ? std::string(number) : std::string()) + name(second) + "." + nameOf(secondAttribute_);
        std::snprintf(number, sizeof number, " %+g", constant_);
        text += constant_ != 0 ? number : "";
    } else {
        std::snprintf(number, sizeof number, "%g", constant_);
        text += number;
    }
    if (priority_ < LayoutPriorityRequired) {
        std::snprintf(number, sizeof number, " @%g", static_cast<double>(priority_));
        text += number;
    }
    return text + ">";
}

} // namespace ui
