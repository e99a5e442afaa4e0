#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui
class MYRPopupMenu;

// What the popup menu's view controller needs of its owner: the list's data source and flow-layout delegate.
class MYRPopupMenuViewDelegate : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {};

// The list of a popup menu, at the menu's size with its padding as the section insets.
class MYRPopupMenuViewController : public ui::ViewController {
public:
    static std::shared_ptr<MYRPopupMenuViewController>
    initWithFrame(const ui::Rect& frame, const std::shared_ptr<MYRPopupMenuViewDelegate>& delegate, ui::Size padding);
    const char* className() const override { return "MYRPopupMenuViewController"; }
    void loadView() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

protected:
    friend class ui::ViewController;
    MYRPopupMenuViewController() = default;

private:
    std::weak_ptr<MYRPopupMenuViewDelegate> delegate_;
    ui::Rect frame_;
    ui::Size padding_;
    std::shared_ptr<ui::CollectionView> collectionView_;
};

// One entry: its title (plain text on one line in the menu's font, or attributed text that wraps) beside an
// optional icon.
class MYRPopupMenuCell : public ui::CollectionViewCell {
public:
    using Title = std::variant<std::monostate, std::string, cg::AttributedString>;
    static std::shared_ptr<MYRPopupMenuCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRPopupMenuCell"; }
    static std::string identifier() { return "MYRPopupMenuCell"; }
    // The size an entry takes: a plain title on one line at least the cell's height tall, an attributed one
    // wrapped at the cell's width; an icon adds its width and the padding.
    static ui::Size cellSizeForTitle(const Title& title, const cg::Font& titleFont, ui::Size cellSize,
                                     const std::optional<cg::Image>& menuIcon, double iconPadding);

    // Our lists make their cells before they know a row's size; the menu gives it, as a frame at creation would.
    void setCellSize(ui::Size size);
    void setLabelText(const std::string& text);
    void setLabelAttributedText(const cg::AttributedString& text);
    void setLabelFont(const cg::Font& font);
    const ui::Color& labelColor() const { return labelColor_; }
    void setLabelColor(const ui::Color& color);
    const std::optional<cg::Image>& menuIcon() const { return menuIcon_; }
    void setMenuIcon(std::optional<cg::Image> icon);
    double iconPadding() const { return iconPadding_; }
    void setIconPadding(double padding);
    double cellPadding() const { return cellPadding_; }
    void setCellPadding(double padding) { cellPadding_ = padding; }
    void setHighlighted(bool highlighted) override;

    cg::TextAlignment textAlignment() const;
    ui::Rect imageFrame() const;
    ui::Rect labelFrame() const;
    void resetFrames();

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

protected:
    friend class ui::View;
    MYRPopupMenuCell() = default;

private:
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> imageView_;
    ui::Rect subframe_;
    ui::Color labelColor_;
    std::optional<cg::Image> menuIcon_;
    double iconPadding_ = 10;
    double cellPadding_ = 0;
};

// A popover background of phones: a rounded body with a small rounded arrow, over the screen dimmed.
class MYRPopupMenuRoundedNarrowBackground : public ui::PopoverBackgroundView,
                                            public VoruzaCommonPopoverBackgroundViewProtocol {
public:
    static std::shared_ptr<MYRPopupMenuRoundedNarrowBackground> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRPopupMenuRoundedNarrowBackground"; }
    // The class as a popover is given it, with its metrics.
    static ui::PopoverBackgroundViewClass viewClass();
    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static double arrowHeight() { return 12; }
    static double arrowBase() { return 20; }
    static cg::Color backgroundColor();

    cg::Color bodyColor() const override { return bodyColor_; }
    void setBodyColor(const std::optional<cg::Color>& color) override;
    // The body darkened by a quarter; the popover does not use it.
    cg::Color strokeColor() const;
    void setPopoverColor(const ui::Color& color) override { setBodyColor(color); }
    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& body() const { return parts_.body; }
    const std::shared_ptr<ui::View>& arrow() const { return parts_.arrow; }
    const std::shared_ptr<ui::View>& background() const { return parts_.veil; }

protected:
    friend class ui::View;
    MYRPopupMenuRoundedNarrowBackground() = default;

private:
    cg::Color bodyColor_;
    VoruzaCommonPopoverBodyAndArrow parts_;
};

// A short list of entries shown in a common popover on the accent colour, next to a point of interest: one-line
// tips with styled text, and small command menus. Choosing an entry runs its block and closes the menu without
// animation; every way it goes away calls the dismissed block once.
class MYRPopupMenu : public MYRPopupMenuViewDelegate,
                     public VoruzaCommonPopoverControllerDelegate,
                     public std::enable_shared_from_this<MYRPopupMenu> {
public:
    // An entry's descriptor: its fields are the keys "title", "selector", "icon" and "width" (the wrapping
    // width of an attributed title; 60 when not given).
    struct Descriptor {
        MYRPopupMenuCell::Title title;
        std::function<void(MYRPopupMenu&)> selector{};
        std::optional<double> width{};
        std::optional<cg::Image> icon{};
    };
    // 1 draws the narrow rounded background on a phone.
    enum class MenuStyle { Default = 0, Narrow = 1 };
    using Dismissed = std::function<void(MYRPopupMenu&)>;

    static std::shared_ptr<MYRPopupMenu> createWithDescriptors(std::vector<Descriptor> descriptors,
                                                               const ui::Color& accentColor,
                                                               ui::Size menuPadding = {20, 5},
                                                               MenuStyle menuStyle = MenuStyle::Default);

    void presentMenu(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                     unsigned long permittedArrowDirections, bool animated, Dismissed dismissed);
    void dismissMenuAnimated(bool animated);
    bool menuShowing() const { return menuPopover_ != nullptr; }

    ui::Size sizeForMenuItem(const Descriptor& descriptor) const;
    ui::Size menuSize() const { return menuSize_; }
    const std::vector<Descriptor>& descriptors() const { return descriptors_; }
    MenuStyle menuStyle() const { return style_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& popover() const { return menuPopover_; }
    const std::shared_ptr<MYRPopupMenuViewController>& menuViewController() const { return menuViewController_; }
    const std::optional<ui::PopoverBackgroundViewClass>& popoverBackgroundViewClass() const
    {
        return backgroundViewClass_;
    }
    // Chooses an entry as a tap on its row does.
    void selectEntry(std::size_t index);

    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController& popover) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void collectionViewDidHighlightItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;

private:
    void createMenuViewController();
    // Whichever way the menu went: the popover is dropped and the dismissed block, taken out, runs.
    void finished();

    std::vector<Descriptor> descriptors_;
    ui::Color accentColor_;
    ui::Size padding_;
    MenuStyle style_ = MenuStyle::Default;
    cg::Font titleFont_;
    ui::Color titleFontColor_{1, 1, 1, 1};
    ui::Size menuCellSize_{60, 40};
    double iconPadding_ = 20;
    ui::Size menuSize_;
    std::optional<ui::PopoverBackgroundViewClass> backgroundViewClass_;
    std::shared_ptr<MYRPopupMenuViewController> menuViewController_;
    std::shared_ptr<VoruzaCommonPopoverController> menuPopover_;
    Dismissed dismissed_;
};
