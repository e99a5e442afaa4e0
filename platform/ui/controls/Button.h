#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"

#include <map>
#include <optional>
#include <string>

namespace ui {

class Label;
class ImageView;

enum class ButtonType { Custom = 0, System = 1 };

// A control with a title, an image and a background image per state; a state without its own falls back to
// the normal one. The background fills the bounds under the rest; image and title sit side by side inside the
// content insets, placed as a pair by the content alignment, each then moved by its own insets.
class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    const char* className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, unsigned long state);
    std::optional<std::string> titleForState(unsigned long state) const;
    std::optional<std::string> currentTitle() const { return titleForState(this->state()); }
    void setTitleColor(std::optional<Color> color, unsigned long state);
    Color titleColorForState(unsigned long state) const;
    void setImage(cg::Image image, unsigned long state);
    // A template image is drawn in the button's tint.
    void setImage(cg::Image image, unsigned long state, ImageRenderingMode mode);
    cg::Image imageForState(unsigned long state) const;
    // The screen's scale changed: named images and background images are shown from the set for the new one.
    void followScreenScale();
    void setBackgroundImage(cg::Image image, unsigned long state);
    cg::Image backgroundImageForState(unsigned long state) const;
    cg::Image currentBackgroundImage() const { return backgroundImageForState(state()); }
    cg::Image currentImage() const { return imageForState(state()); }

    const EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    // Where the parts go for the given bounds (the platform's contentRectForBounds: and kin); subclasses may
    // place the image and the title elsewhere.
    Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    // Custom buttons dim their image while pressed or disabled unless told not to.
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool v);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool v);

    const std::shared_ptr<Label>& titleLabel();
    const std::shared_ptr<ImageView>& imageView();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }

protected:
    friend class View;
    Button() = default;
    void stateDidChange() override;

private:
    void refresh();
    Size imageSize() const;
    Size titleSize() const;
    // The pair's frames before each is moved by its insets.
    void placePair(const Rect& contentRect, Rect& imageRect, Rect& titleRect) const;
    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned long, cg::Image> backgroundImages_;
    std::shared_ptr<ImageView> backgroundView_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    std::map<unsigned long, std::string> titles_;
    std::map<unsigned long, Color> titleColors_;
    std::map<unsigned long, cg::Image> images_;
    std::map<unsigned long, ImageRenderingMode> imageModes_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

} // namespace ui
