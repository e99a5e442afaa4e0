/*
 * Lays out the pen menu's nodes in a ring, animates them in and out, and turns touches on them
 * into selection and delegate calls. Each node's touch events reach the handlers through weak
 * pointers set up in create(). Selecting a node marks it, shrinks the others and asks the delegate
 * to present a popover beside it; unselecting grows the others back. The selected node is shared
 * state that the animations consult at every step, because applyTransform() skips it, so the order
 * of selecting and animating matters. Hidden flags only take effect in layoutSubviews(), which
 * also reads the hub and the connected pen afresh.
 */
#include "device/ui/VoruzaDevicePenMenuView.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Small but not zero: a 74 point node still measures 0.74, so layoutSubviews() does not take a
// shrunken node for one without a size and reset its bounds.
const ui::AffineTransform kHidden = ui::AffineTransform::scale(0.01, 0.01);
const ui::AffineTransform kOvershoot = ui::AffineTransform::scale(1.1, 1.1);
const ui::AffineTransform kRest = ui::AffineTransform::identity();
// Ring radius by node count, indexed with the count minus one: four nodes use 70, six use 90.
constexpr double kRadius[] = {60, 60, 60, 70, 80, 90};

// The pen supports the cloud; no pen counts as not.
bool penSupportsCloud()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    auto pen = manager ? manager->connectedPen() : nullptr;
    return pen && pen->isCirraneSupported();
}

// The bounds as the transform maps them: a node mid-animation keeps its scaled size.
ui::Size transformedSize(const ui::View& view)
{
    // Size of the box around the transformed bounds; the transform's translation plays no part. A
    // 74 by 74 node at scale 1.1 gives 81.4 by 81.4.
    const auto t = view.transform();
    const auto b = view.bounds().size;
    return {std::abs(t.a * b.width) + std::abs(t.c * b.height), std::abs(t.b * b.width) + std::abs(t.d * b.height)};
}

} // namespace

std::shared_ptr<VoruzaDevicePenMenuView> VoruzaDevicePenMenuView::create()
{
    auto view = make<VoruzaDevicePenMenuView>();
    std::weak_ptr<VoruzaDevicePenMenuView> weak = view;
    auto makeNode = [&] {
        auto node = VoruzaDeviceNodeButton::createNode();
        view->addSubview(node);
        // The view owns the node and the node keeps its actions, so strong pointers in them would
        // form a cycle and neither would be freed. An action does nothing once the view or the
        // node is gone.
        std::weak_ptr<VoruzaDeviceNodeButton> weakNode = node;
        auto action = [weak, weakNode](const char* name,
                                       void (VoruzaDevicePenMenuView::*handler)(VoruzaDeviceNodeButton&)) {
            return ns::Selector(weak.lock().get(), name, [weak, weakNode, handler] {
                auto self = weak.lock();
                auto button = weakNode.lock();
                if (self && button)
                    ((*self).*handler)(*button);
            });
        };
        node->addTarget(action("nodeTouchUpHandler:forEvent:", &VoruzaDevicePenMenuView::nodeTouchUp),
                        ui::ControlEventTouchUpInside);
        node->addTarget(action("nodeTouchDownHandler:forEvent:", &VoruzaDevicePenMenuView::nodeTouchDown),
                        ui::ControlEventTouchDown);
        // Drags outside count too, so moves are still reported after the finger slides off the
        // node.
        node->addTarget(action("nodeTouchMovedHandler:forEvent:", &VoruzaDevicePenMenuView::nodeTouchMoved),
                        ui::ControlEventTouchDragInside | ui::ControlEventTouchDragOutside);
        return node;
    };
    view->colorButton_ = makeNode();
    view->clipboardButton_ = makeNode();
    for (auto& custom : view->custom_)
        custom = makeNode();
    // Makes updateAccentColor() set this node's inner borders and leave its fill alone.
    view->colorButton_->setThemeBasedColorSettings(false);
    view->colorButton_->setAccessibilityIdentifier(std::string("voruzaPenMenuColorButton"));
    view->clipboardButton_->setAccessibilityIdentifier(std::string("voruzaPenMenuClipboardButton"));
    // Filled once every node exists, since the loops over this list dereference the entries
    // without a check.
    view->all_ = {view->colorButton_, view->clipboardButton_, view->custom_[3],
                  view->custom_[0],   view->custom_[1],       view->custom_[2]};
    return view;
}

void VoruzaDevicePenMenuView::setColorNodeHidden(bool hidden)
{
    // The getter reports the new value at once, but the button itself and the ring change at the
    // next layout.
    colorHidden_ = hidden;
    setNeedsLayout();
}

void VoruzaDevicePenMenuView::setCustomHidden(int index, bool hidden)
{
    // The index is not checked and must be 0 to 3.
    customHidden_[index] = hidden;
    setNeedsLayout();
}

void VoruzaDevicePenMenuView::setNodeAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance,
                                                VoruzaDevicePenMenuNodeType type)
{
    nodeButtonForNodeType(type)->setAppearance(std::move(appearance));
}

// A button that matches no other node, null included, is reported as custom 4, so the result does
// not prove that the button belongs to this menu.
VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuView::nodeTypeForNodeButton(const VoruzaDeviceNodeButton* button) const
{
    if (button == colorButton_.get())
        return VoruzaDevicePenMenuNodeTypeColor;
    if (button == clipboardButton_.get())
        return VoruzaDevicePenMenuNodeTypeClipboard;
    for (VoruzaDevicePenMenuNodeType i = 0; i < 3; ++i)
        if (button == custom_[i].get())
            return i;
    return VoruzaDevicePenMenuNodeTypeCustom4;
}

const std::shared_ptr<VoruzaDeviceNodeButton>&
VoruzaDevicePenMenuView::nodeButtonForNodeType(VoruzaDevicePenMenuNodeType type) const
{
    // The first three type values double as indexes into the custom nodes. Custom 4 and any
    // unknown value share the default, so the result is never a missing entry.
    switch (type) {
    case VoruzaDevicePenMenuNodeTypeCustom1:
    case VoruzaDevicePenMenuNodeTypeCustom2:
    case VoruzaDevicePenMenuNodeTypeCustom3:
        return custom_[type];
    case VoruzaDevicePenMenuNodeTypeColor:
        return colorButton_;
    case VoruzaDevicePenMenuNodeTypeClipboard:
        return clipboardButton_;
    default:
        return custom_[3];
    }
}

void VoruzaDevicePenMenuView::layoutSubviews()
{
    View::layoutSubviews();
    colorButton_->setHidden(colorHidden_);
    const bool cloudPen = penSupportsCloud();
    auto* hub = VoruzaDeviceHub::installed();
    // Two separate questions: the hub decides whether the clipboard node can be used, the
    // connected pen whether it is shown at all.
    clipboardButton_->setEnabled(hub && hub->cloudSupportsClipboard());
    clipboardButton_->setHidden(!cloudPen);
    for (int i = 0; i < 4; ++i)
        custom_[i]->setHidden(customHidden_[i]);

    // The ring order: clipboard, custom 4, colour; then custom 1 in front and custom 2 and 3 before the last.
    std::vector<VoruzaDeviceNodeButton*> ring;
    if (cloudPen)
        ring.push_back(clipboardButton_.get());
    if (!customHidden_[3])
        ring.push_back(custom_[3].get());
    if (!colorHidden_)
        ring.push_back(colorButton_.get());
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        if (customHidden_[i])
            continue;
        // The first visible custom node of the three goes to the front, whichever it is, and later
        // ones go just before the last entry. With everything shown the ring becomes custom 1,
        // clipboard, custom 4, custom 2, custom 3, colour. With only customs 1 to 3 shown it
        // becomes 2, 3, 1. The first insertion also guarantees that end() - 1 is valid for the
        // later ones.
        if (first || ring.empty())
            ring.insert(ring.begin(), custom_[i].get());
        else
            ring.insert(ring.end() - 1, custom_[i].get());
        first = false;
    }

    const double W = bounds().width(), H = bounds().height();
    const auto n = ring.size();
    // An empty ring has to leave here: the step below divides by the count and the radius is
    // looked up at count minus one.
    if (n == 0)
        return;
    if (n == 1) {
        ring[0]->setCenter({W / 2, H / 2});
        return;
    }
    // Angles are in degrees, and with y growing downwards 270 is the top. Two nodes sit right and
    // left at 0 and 180; three sit at 330, 90 and 210, so upper right, bottom and upper left;
    // other counts start at the top. For counts up to six, 360 divides without remainder.
    const int start = n == 3 ? 330 : n == 2 ? 0 : 270;
    const int step = 360 / static_cast<int>(n);
    const double r = kRadius[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        auto* node = ring[i];
        // A node of no width yet takes its image's size.
        if (transformedSize(*node).width == 0 && node->imageView()->image()) {
            const auto image = node->imageView()->image().size();
            node->setBounds({0, 0, image.width, image.height});
        }
        const double angle = (step * static_cast<int>(i) + start) * M_PI / 180;
        // Centres are cut to whole points. Three nodes in a view 200 wide use radius 60, so the
        // first centre has x = 100 + 60 * cos(330°) = 151.96, which becomes 151.
        const auto cx = static_cast<std::int32_t>(W / 2 + r * std::cos(angle));
        const auto cy = static_cast<std::int32_t>(H / 2 + r * std::sin(angle));
        // The frame (cx - w/2, cy - h/2, w, h), set through the centre so the node's transform stays.
        node->setCenter({static_cast<double>(cx), static_cast<double>(cy)});
    }
}

void VoruzaDevicePenMenuView::applyTransform(const ui::AffineTransform& transform, double alpha,
                                             VoruzaDeviceNodeButton& button)
{
    // Checked on each call, so a selection made or cleared between two animation stages changes
    // which node the next stage skips. This is what keeps the selected node in place while
    // hideAllAnimated() shrinks the rest.
    if (&button == selectedNode_.get())
        return;
    button.setTransform(transform);
    button.setAlpha(alpha);
}

void VoruzaDevicePenMenuView::applyToAll(const ui::AffineTransform& transform, double alpha)
{
    for (const auto& node : all_)
        applyTransform(transform, alpha, *node);
}

void VoruzaDevicePenMenuView::showAnimated(Animate animate, Completion completion)
{
    if (animate == Animate::No) {
        applyToAll(kRest, 1);
        if (completion)
            completion(true);
        return;
    }
    // Set outside any animation, so that growth starts from the tiny scale. It also restores the
    // alpha of 1 that an earlier hide took to 0.
    applyToAll(kHidden, 1);
    std::weak_ptr<VoruzaDevicePenMenuView> weak = std::static_pointer_cast<VoruzaDevicePenMenuView>(shared_from_this());
    // Grows to 1.1 in 0.09 s, then settles at full size in 0.06 s. The blocks hold the view weakly
    // but the completion by value, so the completion does not depend on the view still being
    // there, and it gets true whatever the animation reports.
    ui::View::animateWithDuration(
        0.09, 0, ui::ViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto self = weak.lock())
                self->applyToAll(kOvershoot, 1);
        },
        [weak, completion](bool) {
            ui::View::animateWithDuration(
                0.06, 0, ui::ViewAnimationOptionCurveEaseInOut,
                [weak] {
                    if (auto self = weak.lock())
                        self->applyToAll(kRest, 1);
                },
                [completion](bool) {
                    if (completion)
                        completion(true);
                });
        });
}

void VoruzaDevicePenMenuView::hideAnimated(Animate animate, Completion completion)
{
    if (!selectedNode_) {
        hideAllAnimated(animate, std::move(completion));
        return;
    }
    std::weak_ptr<VoruzaDevicePenMenuView> weak = std::static_pointer_cast<VoruzaDevicePenMenuView>(shared_from_this());
    hideSelectedAnimated(animate, [weak, completion](bool finished) {
        // Cleared only when the hide is over, and before the caller's completion, which therefore
        // already finds no selection.
        if (auto self = weak.lock())
            self->setSelectedNode(nullptr);
        if (completion)
            completion(finished);
    });
}

namespace {

// Overshoot over 0.06 s, then away over 0.09 s, both easing out.
void shrink(const std::function<void(const ui::AffineTransform&, double)>& apply,
            VoruzaDevicePenMenuView::Completion completion)
{
    // The steps of showAnimated() in reverse. Both callbacks copy apply and completion, because
    // they run after this function has returned.
    ui::View::animateWithDuration(
        0.06, 0, ui::ViewAnimationOptionCurveEaseOut, [apply] { apply(kOvershoot, 1); },
        [apply, completion](bool) {
            ui::View::animateWithDuration(
                0.09, 0, ui::ViewAnimationOptionCurveEaseOut, [apply] { apply(kHidden, 0); },
                [completion](bool) {
                    if (completion)
                        completion(true);
                });
        });
}

} // namespace

// Despite its name it leaves a selected node untouched, since it works through applyToAll().
// selectNodeWithNodeType() depends on that.
void VoruzaDevicePenMenuView::hideAllAnimated(Animate animate, Completion completion)
{
    if (animate == Animate::No) {
        applyToAll(kHidden, 0);
        if (completion)
            completion(true);
        return;
    }
    std::weak_ptr<VoruzaDevicePenMenuView> weak = std::static_pointer_cast<VoruzaDevicePenMenuView>(shared_from_this());
    shrink(
        [weak](const ui::AffineTransform& t, double alpha) {
            if (auto self = weak.lock())
                self->applyToAll(t, alpha);
        },
        std::move(completion));
}

// The node is fixed at the start, so a selection change during the animation does not redirect it.
// Without a selected node nothing moves, but the completion is still called.
void VoruzaDevicePenMenuView::hideSelectedAnimated(Animate animate, Completion completion)
{
    // The selected node alone, so it is set directly rather than through applyTransform.
    std::weak_ptr<VoruzaDeviceNodeButton> node = selectedNode_;
    auto apply = [node](const ui::AffineTransform& t, double alpha) {
        if (auto n = node.lock()) {
            n->setTransform(t);
            n->setAlpha(alpha);
        }
    };
    if (animate == Animate::No) {
        apply(kHidden, 0);
        if (completion)
            completion(true);
        return;
    }
    shrink(apply, std::move(completion));
}

void VoruzaDevicePenMenuView::setSelectedNode(std::shared_ptr<VoruzaDeviceNodeButton> node)
{
    // The old node is unmarked before the new one is marked, so passing the node that is already
    // selected leaves it selected. Null just clears the selection.
    if (selectedNode_)
        selectedNode_->setSelected(false);
    selectedNode_ = std::move(node);
    if (selectedNode_)
        selectedNode_->setSelected(true);
}

void VoruzaDevicePenMenuView::selectNodeWithNodeType(VoruzaDevicePenMenuNodeType type)
{
    auto d = delegate();
    if (!d || !d->hasPopoverContentForNodeType(type))
        return;
    // Selection comes first for two reasons: hideAllAnimated() must already skip this node, and
    // the popover rect is taken from the selected node's frame, which would otherwise be shrinking
    // with the others. With no delegate or no content for the type, the method has returned before
    // changing anything.
    setSelectedNode(nodeButtonForNodeType(type));
    hideAllAnimated(Animate::Yes, nullptr);
    d->presentPopoverInRect(nodePositionRectForSelectedNode(), type);
}

void VoruzaDevicePenMenuView::unselectSelectedNode()
{
    // Showing comes before clearing, so the node that is still selected skips the drop to the tiny
    // scale. Cleared first, it would vanish and grow again with the others.
    showAnimated(Animate::Yes, nullptr);
    setSelectedNode(nullptr);
}

ui::Rect VoruzaDevicePenMenuView::nodePositionRectForSelectedNode() const
{
    // A selected node at (100, 50) measuring 74 by 74 gives (92, 42) and 90 by 90. The frame
    // includes the node's current transform, so the rect is only full size while the node is at
    // rest.
    const ui::Rect frame = selectedNode_ ? selectedNode_->frame() : ui::Rect{};
    return {frame.minX() - 8, frame.minY() - 8, frame.width() + 16, frame.height() + 16};
}

void VoruzaDevicePenMenuView::nodeTouchDown(VoruzaDeviceNodeButton& button)
{
    const auto type = nodeTypeForNodeButton(&button);
    // The delegate hears of the touch before the selection changes, so it still sees the menu as
    // it was when the finger came down.
    if (auto d = delegate())
        d->nodeDidTouchDownInsideForNodeType(type, button.touchLocation());
    if (button.isSelected())
        unselectSelectedNode();
    else
        selectNodeWithNodeType(type);
}

// Reports the location that the button tracked last; dragging does not change the selection.
void VoruzaDevicePenMenuView::nodeTouchMoved(VoruzaDeviceNodeButton& button)
{
    if (auto d = delegate())
        d->nodeTouchMovedForNodeType(nodeTypeForNodeButton(&button), button.touchLocation());
}

void VoruzaDevicePenMenuView::nodeTouchUp(VoruzaDeviceNodeButton& button)
{
    if (auto d = delegate())
        d->nodeDidTouchUpInsideForNodeType(nodeTypeForNodeButton(&button));
    // A node that the touch down has already selected is left alone, so its popover is not
    // presented a second time.
    if (!button.isSelected())
        selectNodeWithNodeType(nodeTypeForNodeButton(&button));
}

void VoruzaDevicePenMenuView::updateAccentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    // Without a hub the appearances keep the colours they have.
    if (!hub)
        return;
    const auto accent = hub->nibbetMenuNodeAccentColor();
    const auto background = hub->nibbetMenuNodeBackgroundColor();
    for (const auto& node : all_) {
        // Nodes that were never given an appearance are skipped. setNodeAppearance() does not call
        // this method, so a new appearance shows its own colours until the next call here.
        const auto& a = node->appearance();
        if (!a)
            continue;
        // The colours are written into the appearance and not the button, which follows its
        // appearance and restyles itself. Theme-based nodes take the menu background as fill and
        // the accent as selected fill; the colour node takes the background as inner border in all
        // three states.
        if (node->themeBasedColorSettings()) {
            a->setBackgroundColor(background);
            a->setSelectedBackgroundColor(accent);
        } else {
            a->setInnerBorderColor(background);
            a->setHighlightedInnerBorderColor(background);
            a->setSelectedInnerBorderColor(background);
        }
    }
}
