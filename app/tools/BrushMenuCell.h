#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <memory>
#include <optional>

// One brush of the brush menu: its name over its thumbnail, a divider below.
class BrushMenuCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<BrushMenuCell> create(const ui::Rect& frame = {0, 0, 320, 136});
    const char* className() const override { return "BrushMenuCell"; }

    const ns::DictionaryPtr& brushDictionary() const { return brushDictionary_; }
    void setBrushDictionary(ns::DictionaryPtr entry);
    // Reads the thumbnail at once, so only from a file URL; any other leaves the view as it is.
    void updateThumbnail();
    // The accent colour for the chosen brush (whatever colour is given), black otherwise.
    void updateBrushColor(const std::optional<ui::Color>& color);
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& brushName() const { return brushName_; }
    const std::shared_ptr<ui::ImageView>& thumbView() const { return thumbView_; }
    bool isRGB() const { return isRGB_; }

protected:
    friend class ui::View;
    BrushMenuCell() = default;

private:
    void build();

    std::shared_ptr<ui::Label> brushName_;
    std::shared_ptr<ui::ImageView> thumbView_;
    std::shared_ptr<ui::View> divider_;
    bool isRGB_ = false;
    ns::DictionaryPtr brushDictionary_;
};

class BrushMenuUpsellCellDelegate {
public:
    virtual ~BrushMenuUpsellCellDelegate() = default;
    virtual void appStoreButtonTapped() = 0;
};

// The promotion of the brush capture application at the end of the library list: its icon, a heading, a
// description and the store badge.
class BrushMenuUpsellCell : public ui::CollectionViewCell {
public:
    static ui::Size cellSize() { return {320, 348}; }
    static std::shared_ptr<BrushMenuUpsellCell> create(const ui::Rect& frame = {0, 0, 320, 348});
    const char* className() const override { return "BrushMenuUpsellCell"; }

    std::shared_ptr<BrushMenuUpsellCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BrushMenuUpsellCellDelegate> delegate) { delegate_ = std::move(delegate); }
    void onAppStoreButton();

    const std::shared_ptr<ui::ImageView>& brushesAppIconView() const { return brushesAppIconView_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Button>& appStoreButton() const { return appStoreButton_; }

protected:
    friend class ui::View;
    BrushMenuUpsellCell() = default;

private:
    void createContentView(const ui::Rect& bounds);

    std::shared_ptr<ui::ImageView> brushesAppIconView_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Button> appStoreButton_;
    std::weak_ptr<BrushMenuUpsellCellDelegate> delegate_;
};
