#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace ui
class VoruzaAppLibraryItem;
class VoruzaAppLibraryCellDelegate;

// The texts and looks both catalogue cells share.
namespace voruza::applibrary {
// The link blue of the button and the tile's publisher name.
extern const cg::Color kLinkBlue;
// The grey of the category line and the words before the publisher.
extern const cg::Color kSubtitleGrey;
// The title ink.
extern const cg::Color kTitleInk;
cg::Font lightFont(double size);
cg::Font regularFont(double size);
// The publisher line: the by-artist text with the name in place of "%@" (the name alone when a translation lacks
// it), and the UTF-16 index where the name starts.
struct PublisherLine {
    std::string text;
    std::size_t nameStart = 0;
};
PublisherLine publisherLine(const std::string& artistName);
PublisherLine publisherLine(const std::string& format, const std::string& artistName);
} // namespace voruza::applibrary

// What a tile and a row have in common: the record shown, the labels, the icon, the button and the icon tap.
class VoruzaAppLibraryCellParts {
public:
    virtual ~VoruzaAppLibraryCellParts() = default;

    std::shared_ptr<VoruzaAppLibraryItem> appLibItem() const { return item_.lock(); }
    void setAppLibItem(const std::shared_ptr<VoruzaAppLibraryItem>& item) { item_ = item; }
    std::shared_ptr<VoruzaAppLibraryCellDelegate> actionDelegate() const { return delegate_.lock(); }
    void setActionDelegate(std::weak_ptr<VoruzaAppLibraryCellDelegate> delegate) { delegate_ = std::move(delegate); }

    std::string title() const;
    void setTitle(const std::string& title);
    std::string category() const;
    void setCategory(const std::string& category);
    std::string artistName() const;
    virtual void setArtistName(const std::string& name) = 0;
    cg::Image thumbnail() const;
    void setThumbnail(const cg::Image& image);
    std::string downloadOpenButtonTitle() const;
    virtual void setDownloadOpenButtonTitle(const std::string& title);
    virtual void configureDownloadOpenButton() = 0;

    // An icon tap or the button's touch-up: opens the installed application, else asks for the store card.
    virtual void iconTapHandler();
    void downloadOpenButtonTouchUpInside() { iconTapHandler(); }

    std::shared_ptr<ui::Label> titleLabel, artistNameLabel, categoryLabel;
    std::shared_ptr<ui::ImageView> thumbnailImageView;
    std::shared_ptr<ui::Button> downloadOpenButton;

protected:
    // Makes the views inside `content` and wires the icon tap and the button to `self`.
    void makeParts(ui::View& content, const std::shared_ptr<ui::View>& self);
    void clearParts();
    // Hides the button of the host application's own entry; answers whether it shows.
    bool showButtonUnlessHost();
    // The button's look for its title: learn more's image and blue, or open's image and white.
    bool applyButtonLook();

private:
    std::weak_ptr<VoruzaAppLibraryItem> item_;
    std::weak_ptr<VoruzaAppLibraryCellDelegate> delegate_;
};

// The tablet's tile: icon, title, publisher, category and button, with a grid line at its right side.
class VoruzaAppLibraryCollectionViewCell : public ui::CollectionViewCell, public VoruzaAppLibraryCellParts {
public:
    static constexpr const char* kReuseIdentifier = "App Library Collection View Cell";
    static constexpr double kWidth = 142, kHeight = 200;
    static std::shared_ptr<VoruzaAppLibraryCollectionViewCell> create();
    const char* className() const override { return "VoruzaAppLibraryCollectionViewCell"; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setArtistName(const std::string& name) override;
    void configureDownloadOpenButton() override;
    bool shouldIgnoreGridLine() const;
    void setShouldIgnoreGridLine(bool ignore);

    std::shared_ptr<ui::View> verticalLineView;

protected:
    friend class ui::View;
    VoruzaAppLibraryCollectionViewCell() = default;
};

// The phone's row: icon at the left, title, category and publisher beside it, the button at the right.
class VoruzaAppLibraryTableViewCell : public ui::TableViewCell, public VoruzaAppLibraryCellParts {
public:
    static constexpr const char* kReuseIdentifier = "VoruzaAppLibraryTableViewCell";
    static constexpr double kHeight = 90;
    static std::shared_ptr<VoruzaAppLibraryTableViewCell> create();
    const char* className() const override { return "VoruzaAppLibraryTableViewCell"; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setArtistName(const std::string& name) override;
    // Colours the words before the name; the name keeps the label's colour.
    void setArtistNameTextColor(const cg::Color& color, cg::TextRange range);
    void configureDownloadOpenButton() override;
    // Offline, a row's icon and button do nothing; a tile still asks for the store page.
    void iconTapHandler() override;
    // A tap on the publisher line, taken so it does not reach the row: nothing happens.
    void developerLabelTapHandler() {}

protected:
    friend class ui::View;
    VoruzaAppLibraryTableViewCell() = default;
};
