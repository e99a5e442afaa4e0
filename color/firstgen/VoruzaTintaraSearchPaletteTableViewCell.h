#pragma once

#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/lists/TableViewCell.h"

#include <array>
#include <memory>

namespace ui {
class ImageView;
}

// The row of every search list: the theme's five colours as a strip, and a tick.
class VoruzaTintaraSearchPaletteTableViewCell : public ui::TableViewCell {
public:
    using Swatches = std::array<std::weak_ptr<ui::View>, 5>;
    // Five white swatches in the strip, and the strip's width shared out among them; the collection form of
    // the row builds its strip the same way.
    static void addSwatches(ui::View& strip, Swatches& swatches);
    static void layOutSwatches(const ui::View& strip, const Swatches& swatches);

    static constexpr double kWidth = 320;
    static constexpr double kHeight = 55;
    static std::shared_ptr<VoruzaTintaraSearchPaletteTableViewCell> create(const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaTintaraSearchPaletteTableViewCell"; }

    std::shared_ptr<ui::View> viewContainingSqueezableViews() const { return strip_.lock(); }
    // 1 to 5, left to right.
    std::shared_ptr<ui::View> viewSwatch(int number) const;
    std::shared_ptr<ui::ImageView> imageViewCheckMark() const { return check_.lock(); }

    // The theme's colours (white where it has none) and its tick.
    void show(const VoruzaTintaraTheme& theme);
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaTintaraSearchPaletteTableViewCell() = default;

private:
    void build();
    std::weak_ptr<ui::View> strip_;
    Swatches swatches_;
    std::weak_ptr<ui::ImageView> check_;
};
