#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"

#include <memory>
#include <optional>
#include <string>

// The kit's action button: a background colour each for enabled, disabled and pressed, and the window's tint
// dimming followed with the enabled state, the disabled title colour and the border colour.
class GXButton : public ui::Button {
public:
    static std::shared_ptr<GXButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXButton"; }

    bool adjustsEnabledForTintColorChanges() const { return adjustsEnabled_; }
    void setAdjustsEnabledForTintColorChanges(bool adjusts) { adjustsEnabled_ = adjusts; }
    bool adjustsTitleColorForTintColorChanges() const { return adjustsTitleColor_; }
    void setAdjustsTitleColorForTintColorChanges(bool adjusts) { adjustsTitleColor_ = adjusts; }
    bool adjustsBorderColorForTintColorChanges() const { return adjustsBorderColor_; }
    void setAdjustsBorderColorForTintColorChanges(bool adjusts) { adjustsBorderColor_ = adjusts; }
    const std::optional<ui::Color>& enabledBackgroundColor() const { return enabledBackground_; }
    void setEnabledBackgroundColor(std::optional<ui::Color> color) { enabledBackground_ = std::move(color); }
    const std::optional<ui::Color>& disabledBackgroundColor() const { return disabledBackground_; }
    void setDisabledBackgroundColor(std::optional<ui::Color> color) { disabledBackground_ = std::move(color); }
    const std::optional<ui::Color>& highlightedBackgroundColor() const { return highlightedBackground_; }
    void setHighlightedBackgroundColor(std::optional<ui::Color> color) { highlightedBackground_ = std::move(color); }
    const std::optional<ui::Color>& normalBorderColor() const { return normalBorder_; }
    void setNormalBorderColor(std::optional<ui::Color> color) { normalBorder_ = std::move(color); }
    const std::optional<ui::Color>& highlightedBorderColor() const { return highlightedBorder_; }
    void setHighlightedBorderColor(std::optional<ui::Color> color) { highlightedBorder_ = std::move(color); }

    // Shown; while enabled, also kept as the enabled colour.
    void setBackgroundColor(std::optional<ui::Color> color);
    // Then the enabled or disabled colour, given to the title's background too where it matched the button's.
    void setEnabled(bool enabled);
    void tintColorDidChange() override;

protected:
    friend class ui::View;
    GXButton() = default;
    // The three adjustments on and the two observations, once the button is shared.
    void setUpKitButton();

private:
    void highlightedChanged();
    void borderColorChanged();

    bool adjustsEnabled_ = true;
    bool adjustsTitleColor_ = true;
    bool adjustsBorderColor_ = true;
    std::optional<ui::Color> enabledBackground_;
    std::optional<ui::Color> disabledBackground_;
    std::optional<ui::Color> highlightedBackground_;
    std::optional<ui::Color> normalBorder_;
    std::optional<ui::Color> highlightedBorder_;
    ns::Connection highlightedObservation_;
    ns::Connection borderObservation_;
};

// A GXButton with a thin border (one device pixel), rounded corners and whole-point frames.
class GXBorderedButton : public GXButton {
public:
    static std::shared_ptr<GXBorderedButton> create(const ui::Rect& frame = {});
    // Blue border and title on white.
    static std::shared_ptr<GXBorderedButton> whiteButton();
    // White title on blue, blue border.
    static std::shared_ptr<GXBorderedButton> blueButton();
    const char* className() const override { return "GXBorderedButton"; }
    // The smallest whole-number rectangle holding the one given.
    void setFrame(const ui::Rect& frame) override;

protected:
    friend class ui::View;
    GXBorderedButton() = default;

private:
    void style();
};

enum class GXBarButtonTouchAlpha { Unchanged, Dimmed };

// The plain button the network's screens put in bar items, at half alpha while touched when asked.
class GXBarButton : public ui::Button {
public:
    static std::shared_ptr<GXBarButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXBarButton"; }
    bool isAlphaChangedOnTouchEvents() const { return alphaChanged_; }
    void setAlphaChangedOnTouchEvents(bool changes) { alphaChanged_ = changes; }

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    friend class ui::View;
    GXBarButton() = default;

private:
    bool alphaChanged_ = false;
};

// A bar item over a caller's view held in a container of its own, so the view can be shifted and faded.
class GXBarButtonItem : public ui::BarButtonItem {
public:
    static std::shared_ptr<GXBarButtonItem> createWithCustomView(std::shared_ptr<ui::View> view);
    // The system's title item.
    static std::shared_ptr<GXBarButtonItem> createWithTitle(std::string title, ui::BarButtonItemStyle style,
                                                            ns::Selector action);

    const std::shared_ptr<ui::View>& userCustomView() const { return userView_; }
    const std::shared_ptr<ui::View>& wrappedCustomView() const { return wrapped_; }
    ui::Rect customViewFrame() const { return userFrame_; }
    ui::Offset offset() const { return offset_; }
    // The caller's view shows moved by the opposite amounts.
    void setOffset(ui::Offset offset);
    // The caller's view's alpha; a title item's is that of the view its bar shows it in now.
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }
    // The class of the caller's view.
    [[nodiscard]] std::string customViewType() const;

protected:
    GXBarButtonItem() = default;

private:
    std::shared_ptr<ui::View> userView_;
    std::shared_ptr<ui::View> wrapped_;
    ui::Rect userFrame_;
    ui::Offset offset_;
    double alpha_ = 1;
};

// A button whose title shadow turns over when its selection changes, when asked.
class GXShadowFlippingButton : public ui::Button {
public:
    static std::shared_ptr<GXShadowFlippingButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXShadowFlippingButton"; }
    bool reversesTitleShadowWhenSelected() const { return reverses_; }
    void setReversesTitleShadowWhenSelected(bool reverses) { reverses_ = reverses; }
    void setSelected(bool selected);

protected:
    friend class ui::View;
    GXShadowFlippingButton() = default;

private:
    bool reverses_ = false;
};
