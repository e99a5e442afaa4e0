#pragma once

#include "device/kit/core/VoruzaDeviceNodeAppearance.h"
#include "device/ui/VoruzaDeviceNodeButton.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <vector>

// Pen-menu nodes: custom nodes 1 to 4, the colour node and the clipboard node.
using VoruzaDevicePenMenuNodeType = unsigned long;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeCustom1 = 0;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeCustom2 = 1;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeCustom3 = 2;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeCustom4 = 3;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeColor = 4;
constexpr VoruzaDevicePenMenuNodeType VoruzaDevicePenMenuNodeTypeClipboard = 5;

// What the ring tells its controller; locations are in the node button's own coordinates.
class VoruzaDevicePenMenuViewDelegate {
public:
    virtual ~VoruzaDevicePenMenuViewDelegate() = default;
    virtual bool hasPopoverContentForNodeType(VoruzaDevicePenMenuNodeType type) = 0;
    virtual void presentPopoverInRect(const ui::Rect& rect, VoruzaDevicePenMenuNodeType type) = 0;
    virtual void nodeDidTouchDownInsideForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point location) = 0;
    virtual void nodeTouchMovedForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point location) = 0;
    virtual void nodeDidTouchUpInsideForNodeType(VoruzaDevicePenMenuNodeType type) = 0;
};

// The radial pen menu: up to six node buttons in a ring about the view's centre, grown in and shrunk away
// about their own centres; a selected node keeps its size while the others go.
class VoruzaDevicePenMenuView : public ui::View {
public:
    using Completion = std::function<void(bool finished)>;
    enum class Animate { No, Yes };

    static std::shared_ptr<VoruzaDevicePenMenuView> create();
    const char* className() const override { return "VoruzaDevicePenMenuView"; }

    const std::shared_ptr<VoruzaDeviceNodeButton>& colorButton() const { return colorButton_; }
    const std::shared_ptr<VoruzaDeviceNodeButton>& clipboardButton() const { return clipboardButton_; }
    const std::shared_ptr<VoruzaDeviceNodeButton>& customButton1() const { return custom_[0]; }
    const std::shared_ptr<VoruzaDeviceNodeButton>& customButton2() const { return custom_[1]; }
    const std::shared_ptr<VoruzaDeviceNodeButton>& customButton3() const { return custom_[2]; }
    const std::shared_ptr<VoruzaDeviceNodeButton>& customButton4() const { return custom_[3]; }
    // Colour, clipboard, custom 4, custom 1, custom 2, custom 3: every node, for visiting them all.
    const std::vector<std::shared_ptr<VoruzaDeviceNodeButton>>& allNodeButtons() const { return all_; }

    bool isColorNodeHidden() const { return colorHidden_; }
    void setColorNodeHidden(bool hidden);
    bool isCustomNode1Hidden() const { return customHidden_[0]; }
    bool isCustomNode2Hidden() const { return customHidden_[1]; }
    bool isCustomNode3Hidden() const { return customHidden_[2]; }
    bool isCustomNode4Hidden() const { return customHidden_[3]; }
    void setCustomNode1Hidden(bool hidden) { setCustomHidden(0, hidden); }
    void setCustomNode2Hidden(bool hidden) { setCustomHidden(1, hidden); }
    void setCustomNode3Hidden(bool hidden) { setCustomHidden(2, hidden); }
    void setCustomNode4Hidden(bool hidden) { setCustomHidden(3, hidden); }

    void setNodeAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance, VoruzaDevicePenMenuNodeType type);

    void showAnimated(Animate animate, Completion completion);
    // With a selected node only that node goes, and the selection is cleared afterwards.
    void hideAnimated(Animate animate, Completion completion);
    void hideAllAnimated(Animate animate, Completion completion);
    void hideSelectedAnimated(Animate animate, Completion completion);

    void selectNodeWithNodeType(VoruzaDevicePenMenuNodeType type);
    void unselectSelectedNode();
    // The selected node's frame grown by 8 points on every side.
    ui::Rect nodePositionRectForSelectedNode() const;
    const std::shared_ptr<VoruzaDeviceNodeButton>& selectedNode() const { return selectedNode_; }
    void setSelectedNode(std::shared_ptr<VoruzaDeviceNodeButton> node);

    VoruzaDevicePenMenuNodeType nodeTypeForNodeButton(const VoruzaDeviceNodeButton* button) const;
    const std::shared_ptr<VoruzaDeviceNodeButton>& nodeButtonForNodeType(VoruzaDevicePenMenuNodeType type) const;
    // Sets a node's transform and alpha, except on the selected node.
    void applyTransform(const ui::AffineTransform& transform, double alpha, VoruzaDeviceNodeButton& button);

    // Fills or borders from the kit's pen-menu colours.
    void updateAccentColor();

    void setDelegate(std::weak_ptr<VoruzaDevicePenMenuViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenMenuView() = default;

private:
    void setCustomHidden(int index, bool hidden);
    void applyToAll(const ui::AffineTransform& transform, double alpha);
    void nodeTouchDown(VoruzaDeviceNodeButton& button);
    void nodeTouchMoved(VoruzaDeviceNodeButton& button);
    void nodeTouchUp(VoruzaDeviceNodeButton& button);
    std::shared_ptr<VoruzaDevicePenMenuViewDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<VoruzaDeviceNodeButton> colorButton_;
    std::shared_ptr<VoruzaDeviceNodeButton> clipboardButton_;
    std::shared_ptr<VoruzaDeviceNodeButton> custom_[4];
    std::vector<std::shared_ptr<VoruzaDeviceNodeButton>> all_;
    bool colorHidden_ = false;
    bool customHidden_[4] = {false, false, false, false};
    std::weak_ptr<VoruzaDevicePenMenuViewDelegate> delegate_;
    std::shared_ptr<VoruzaDeviceNodeButton> selectedNode_;
};
