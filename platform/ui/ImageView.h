#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// How an image view draws its image: as it is, or (template) as a mask filled with the view's tint.
enum class ImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

// The image's alpha filled with the colour; a null image stays null.
cg::Image tintedTemplateImage(const cg::Image& image, const Color& color);

// Shows an image stretched over its bounds; the highlighted image while highlighted, when it has one.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(const cg::Image& image = {});
    const char* className() const override { return "ImageView"; }

    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image);
    const cg::Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(cg::Image image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    void setRenderingMode(ImageRenderingMode mode);
    Size sizeThatFits(Size size) const override;
    void tintColorDidChange() override { update(); }

protected:
    friend class View;
    ImageView() = default;

private:
    void update();
    cg::Image image_;
    cg::Image highlightedImage_;
    bool highlighted_ = false;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

} // namespace ui
