#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class NumberFormatter;
}
namespace ui {
class ImageView;
class Label;
class LayoutConstraint;
} // namespace ui
class VoruzaAssetLibrary;

// One library of the library list: a picture area (a thumbnail, one colour, five theme swatches or the
// empty-library sign, one at a time) over the title and the item count.
class VoruzaDesignLibraryCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DesignLibraryCollectionViewCell";
    static constexpr double kWidth = 240, kHeight = 290, kPictureHeight = 240;
    // The cell as its storyboard lays it out, woken.
    static std::shared_ptr<VoruzaDesignLibraryCollectionViewCell> create();
    const char* className() const override { return "VoruzaDesignLibraryCollectionViewCell"; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    void setMainThumbnail(const cg::Image& image);
    cg::Image mainThumbnail() const;
    void setColor(const cg::Color& color);
    void setColors(const std::vector<cg::Color>& colors);
    void showEmptyLibrary();
    long pageCount() const { return pageCount_; }
    void setPageCount(long count);
    std::string title() const;
    void setTitle(const std::string& title);
    std::shared_ptr<VoruzaAssetLibrary> library() const { return library_; }
    void setLibrary(std::shared_ptr<VoruzaAssetLibrary> library) { library_ = std::move(library); }

    // Shared by every library cell: the current locale's decimal numbers with grouping.
    static ns::NumberFormatter& numberFormatter();

    // Outlets.
    std::shared_ptr<ui::ImageView> backgroundImageView, mainThumbnailImageView, collectionArrowImage;
    std::shared_ptr<ui::LayoutConstraint> mainThumbnailLeftSpace, mainThumbnailRightSpace, bottomViewLeftSpace,
        bottomViewRightSpace;
    std::shared_ptr<ui::Label> titleLabel, designLibraryCountLabel;
    std::shared_ptr<ui::View> colorView, colorThemeView, emptyLibraryView, bottomView;
    std::shared_ptr<ui::View> firstColorView, secondColorView, thirdColorView, fourthColorView, fifthColorView;

protected:
    friend class ui::View;
    VoruzaDesignLibraryCollectionViewCell() = default;

private:
    void showOnly(const std::shared_ptr<ui::View>& shown);
    std::vector<std::shared_ptr<ui::View>> swatches() const;
    std::shared_ptr<VoruzaAssetLibrary> library_;
    long pageCount_ = 0;
};

// One colour of the item grid.
class VoruzaDesignLibraryColorCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DesignLibraryColorCollectionViewCell";
    static std::shared_ptr<VoruzaDesignLibraryColorCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryColorCollectionCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    std::string title() const;
    void setTitle(const std::string& title);
    void setColor(const cg::Color& color);

    std::shared_ptr<ui::ImageView> backgroundImageView;
    std::shared_ptr<ui::View> colorView;
    std::shared_ptr<ui::Label> titleLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryColorCollectionCell() = default;
};

// One colour theme of the item grid: five swatches over its title.
class VoruzaDesignLibraryColorThemeCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DesignLibraryColorThemeCollectionViewCell";
    static std::shared_ptr<VoruzaDesignLibraryColorThemeCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryColorThemeCollectionCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    std::string title() const;
    void setTitle(const std::string& title);
    // Colours 0 to 4 go to the five swatches; the others stay as they are.
    void setColors(const std::vector<cg::Color>& colors);

    std::shared_ptr<ui::ImageView> backgroundImageView;
    std::shared_ptr<ui::View> firstColorView, secondColorView, thirdColorView, fourthColorView, fifthColorView;
    std::shared_ptr<ui::Label> titleLabel;
    std::vector<std::shared_ptr<ui::View>> swatches() const;

protected:
    friend class ui::View;
    VoruzaDesignLibraryColorThemeCollectionCell() = default;
};

// A section header of the item grid.
class VoruzaDesignLibraryItemHeaderView : public ui::CollectionReusableView {
public:
    static constexpr const char* kReuseIdentifier = "ItemHeaderView";
    static std::shared_ptr<VoruzaDesignLibraryItemHeaderView> create();
    const char* className() const override { return "VoruzaDesignLibraryItemHeaderView"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    std::string title() const;
    void setTitle(const std::string& title);
    // The nib "DesignLibraryItemCollectionHeaderView" of the browser's bundle, made of this view.
    static void registerNib();

    std::shared_ptr<ui::Label> titleLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryItemHeaderView() = default;
};
