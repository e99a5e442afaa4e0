#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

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
    Size sizeThatFits(Size size) const override;

protected:
    friend class View;
    ImageView() = default;

private:
    void update();
    cg::Image image_;
    cg::Image highlightedImage_;
    bool highlighted_ = false;
};

} // namespace ui
