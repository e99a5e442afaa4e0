#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
} // namespace ui

// Told of the eyedropper toolbar's two commands.
class MYREyedropperMenuDelegate {
public:
    virtual ~MYREyedropperMenuDelegate() = default;
    virtual void cancelEyedropper() = 0;
    virtual void finishEyedropper() = 0;
};

// The eyedropper's toolbar: a rounded white bar with the eyedropper icon, a divider, Cancel and OK, at the lower
// left (or right) corner of the view's area. Touches beside the bar pass through to the views below.
class MYREyedropperMenuView : public ui::View {
public:
    static std::shared_ptr<MYREyedropperMenuView> initWithFrame(const ui::Rect& frame,
                                                                std::weak_ptr<MYREyedropperMenuDelegate> delegate);
    const char* className() const override { return "MYREyedropperMenuView"; }

    // OK's title colour.
    void setAccentColor(const ui::Color& color);
    bool isLeftToolbar() const { return isLeft_; }
    void setIsLeftToolbar(bool left);
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

    // The buttons' actions.
    void cancelEyedropper();
    void finishEyedropper();

    const std::shared_ptr<ui::View>& barView() const { return toolbar_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }
    const std::shared_ptr<ui::Button>& okButton() const { return ok_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }

protected:
    friend class ui::View;
    MYREyedropperMenuView() = default;

private:
    void createToolbar();
    void layoutToolbarLeft(bool left);

    std::weak_ptr<MYREyedropperMenuDelegate> delegate_;
    bool isLeft_ = true;
    std::shared_ptr<ui::View> toolbar_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Button> cancel_;
    std::shared_ptr<ui::Button> ok_;
    ui::Size cancelTextSize_;
    ui::Size okTextSize_;
};
