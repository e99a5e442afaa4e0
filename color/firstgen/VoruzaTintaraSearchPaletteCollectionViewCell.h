#pragma once

#include "color/firstgen/VoruzaTintaraPaletteTableViewCell.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteTableViewCell.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"

#include <memory>

// Hears a search cell's sideways pull: the scrolling-cell operations of the palette row's delegate.
class VoruzaTintaraSearchPaletteCollectionViewCellDelegate : public VoruzaTintaraPaletteTableViewCellDelegate {};

// The collection form of a search row: the five colours on a scroll view that can be pulled sideways. Past
// 120 points the pull is told to the delegate, as 120 points or the distance beyond them, and the scroll view
// follows it; a release that springs back shrinks the shown pull with the offset.
class VoruzaTintaraSearchPaletteCollectionViewCell : public ui::CollectionViewCell, public ui::ScrollViewDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 55;
    static constexpr double kPullStart = 120;

    static std::shared_ptr<VoruzaTintaraSearchPaletteCollectionViewCell> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaTintaraSearchPaletteCollectionViewCell"; }

    std::shared_ptr<ui::ScrollView> scrollViewCellScroll() const { return scroll_.lock(); }
    std::shared_ptr<ui::View> viewContainingSqueezableViews() const { return strip_.lock(); }
    // 1 to 5, left to right.
    std::shared_ptr<ui::View> viewSwatch(int number) const;
    std::shared_ptr<VoruzaTintaraSearchPaletteCollectionViewCellDelegate>
    tintaraSearchPalletCollectionViewCellDelegate() const
    {
        return delegate_.lock();
    }
    void setTintaraSearchPalletCollectionViewCellDelegate(
        std::weak_ptr<VoruzaTintaraSearchPaletteCollectionViewCellDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    bool isPulling() const { return isPulling_; }
    bool isDeceleratingBackToZero() const { return isDeceleratingBackToZero_; }
    double decelerationRatio() const { return decelerationRatio_; }

    void scrollViewDidScroll(ui::ScrollView& scroll) override;
    void scrollViewWillEndDragging(ui::ScrollView& scroll, ui::Point velocity, ui::Point* targetContentOffset) override;
    void scrollViewDidEndDragging(ui::ScrollView& scroll, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scroll) override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaTintaraSearchPaletteCollectionViewCell() = default;

private:
    void build();
    void endPull(ui::ScrollView& scroll);
    std::weak_ptr<ui::ScrollView> scroll_;
    std::weak_ptr<ui::View> strip_;
    VoruzaTintaraSearchPaletteTableViewCell::Swatches swatches_;
    std::weak_ptr<VoruzaTintaraSearchPaletteCollectionViewCellDelegate> delegate_;
    bool isPulling_ = false;
    bool isDeceleratingBackToZero_ = false;
    double decelerationRatio_ = 0;
};

// A header cell of the search collection; it has no behaviour of its own.
class VoruzaTintaraSearchPaletteHeaderCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteHeaderCollectionViewCell> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaTintaraSearchPaletteHeaderCollectionViewCell"; }

protected:
    friend class ui::View;
    VoruzaTintaraSearchPaletteHeaderCollectionViewCell() = default;
};
