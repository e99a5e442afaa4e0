#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Button;
}

class MYREyedropperMenuDelegate {
public:
    virtual ~MYREyedropperMenuDelegate() = default;
    virtual void finishEyedropper() = 0;
    virtual void cancelEyedropper() = 0;
};

// The eyedropper's bar across the top of its frame: Cancel at the left, OK at the right in the accent
// colour. Touches beside the bar pass through.
class MYREyedropperMenuView : public ui::View {
public:
    static constexpr double kBarHeight = 64;
    static std::shared_ptr<MYREyedropperMenuView> initWithFrame(const ui::Rect& frame,
                                                                std::weak_ptr<MYREyedropperMenuDelegate> delegate);
    const char* className() const override { return "MYREyedropperMenuView"; }
    void setAccentColor(const ui::Color& color);

    const std::shared_ptr<ui::View>& barView() const { return bar_; }
    const std::shared_ptr<ui::Button>& okButton() const { return ok_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

protected:
    friend class ui::View;
    MYREyedropperMenuView() = default;

private:
    void build();

    std::weak_ptr<MYREyedropperMenuDelegate> delegate_;
    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<ui::Button> ok_;
    std::shared_ptr<ui::Button> cancel_;
};
