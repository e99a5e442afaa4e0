#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <vector>

class MYRLayersPanelInternalDelegate;
class MYRPopupMenu;
namespace ui {
class Button;
}

// The grey strip of icon buttons that moves in over a layer row. It changes no layer itself: it asks the
// panel's controller, directly or through its menus, and closes the open bars through the dismiss notice.
class MYRLayersPanelOperationsView : public ui::View {
public:
    std::shared_ptr<MYRLayersPanelInternalDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MYRLayersPanelInternalDelegate> delegate) { delegate_ = std::move(delegate); }
    bool transformEnabled() const { return transformEnabled_; }
    void setTransformEnabled(bool enabled);
    bool mergeFlipEnabled() const { return mergeFlipEnabled_; }
    void setMergeFlipEnabled(bool enabled);
    bool deleteEnabled() const { return deleteEnabled_; }
    void setDeleteEnabled(bool enabled);

    // Posts the dismiss notice with that object (nil closes every bar at once).
    void dismissOperationsView(const void* object);

    void transformLayerButtonHandler();
    virtual void layersOperationsButtonHandler() = 0;
    virtual void deleteButtonHandler() = 0;
    void closeButtonHandler();

    const ui::Rect& flipMenuAnchor() const { return flipAnchor_; }
    const ui::Rect& deleteMenuAnchor() const { return deleteAnchor_; }
    // Where each icon lies before its button grows to the hit size, in button order.
    const std::vector<ui::Rect>& iconFrames() const { return iconFrames_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    // The menu shown from this bar, until it goes.
    const std::shared_ptr<MYRPopupMenu>& presentedMenu() const { return presentedMenu_; }

protected:
    struct Icon {
        double width;
        double gap;
        const char* normal;
        const char* pressed;
        void (MYRLayersPanelOperationsView::*action)();
    };
    MYRLayersPanelOperationsView() = default;
    void setUpBar(const ui::Rect& frame, const std::vector<Icon>& icons);
    void presentMenu(const std::shared_ptr<MYRPopupMenu>& menu, const ui::Rect& anchor, unsigned long arrows,
                     bool animated);
    std::shared_ptr<ui::Button> button(std::size_t i) const { return buttons_.at(i); }

    ui::Rect flipAnchor_;
    ui::Rect deleteAnchor_;
    std::shared_ptr<ui::Button> transformButton_, flipButton_, deleteButton_;

private:
    std::weak_ptr<MYRLayersPanelInternalDelegate> delegate_;
    bool transformEnabled_ = true;
    bool mergeFlipEnabled_ = true;
    bool deleteEnabled_ = true;
    std::vector<ui::Rect> iconFrames_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<MYRPopupMenu> presentedMenu_;
};

// A drawing layer's bar: duplicate, transform, flip or merge, delete, close.
class MYRLayersPanelDrawOpsView : public MYRLayersPanelOperationsView {
public:
    static std::shared_ptr<MYRLayersPanelDrawOpsView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRLayersPanelDrawOpsView"; }

    bool duplicateEnabled() const { return duplicateEnabled_; }
    void setDuplicateEnabled(bool enabled);
    // Whether the flip-or-merge menu offers "Merge Down"; no button of its own.
    bool mergeEnabled() const { return mergeEnabled_; }
    void setMergeEnabled(bool enabled) { mergeEnabled_ = enabled; }

    void duplicateLayerButtonHandler();
    void layersOperationsButtonHandler() override;
    void deleteButtonHandler() override;
    void showFlipMergeMenu();
    std::shared_ptr<MYRPopupMenu> flipMergeMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& delegate);
    void presentMergeConfirmMenu();

protected:
    friend class ui::View;
    MYRLayersPanelDrawOpsView() = default;

private:
    bool duplicateEnabled_ = true;
    bool mergeEnabled_ = true;
    std::shared_ptr<ui::Button> duplicateButton_;
};

// The photo layer's bar: transform, flip, delete the image, close.
class MYRLayersPanelImageOpsView : public MYRLayersPanelOperationsView {
public:
    static std::shared_ptr<MYRLayersPanelImageOpsView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRLayersPanelImageOpsView"; }

    void layersOperationsButtonHandler() override;
    void deleteButtonHandler() override;
    void showFlipMenu();

protected:
    friend class ui::View;
    MYRLayersPanelImageOpsView() = default;
};
