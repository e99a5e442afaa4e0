#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A diagonal "new" banner with a short title for a tile's corner: 0 the top left, any other corner the top right.
class GXCornerRibbon : public ui::View {
public:
    enum Corner : long { TopLeft = 0, TopRight = 1 };

    static std::shared_ptr<GXCornerRibbon> createWithCorner(long corner, const std::string& title);
    const char* className() const override { return "GXCornerRibbon"; }

    // Stored only: the label keeps the title it was made with.
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<ui::ImageView>& bannerView() const { return banner_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return label_; }

protected:
    friend class ui::View;
    GXCornerRibbon() = default;

private:
    std::string title_;
    std::shared_ptr<ui::ImageView> banner_;
    std::shared_ptr<ui::Label> label_;
};
