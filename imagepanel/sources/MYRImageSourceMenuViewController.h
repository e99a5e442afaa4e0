#pragma once

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/sources/MYRImageSourceMenuViewControllerDelegate.h"
#include "platform/graphics/Text.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class MYRImageMenuStrategy;
class MYRImageSourceMenuStrategyItem;
class MYRImageSourceMenuViewController;
class VoruzaCommonPopoverController;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One row of the image-source menu: the source's tinted icon in a 24-point box and its text, over a divider.
class MYRImageSourceMenuCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<MYRImageSourceMenuCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRImageSourceMenuCell"; }
    static std::string identifier() { return "kMYRImageSourceMenuCellIdentifier"; }

    static cg::Font labelFont();
    // The label's frame for the text in a cell of that size.
    static ui::Rect labelFrame(const std::string& text, ui::Size maxSize);
    // The size a cell needs for the item; the maximum size itself for none.
    static ui::Size cellSize(const MYRImageSourceMenuStrategyItem* item, ui::Size maxSize);

    const std::shared_ptr<MYRImageSourceMenuStrategyItem>& strategyItem() const { return strategyItem_; }
    void setStrategyItem(std::shared_ptr<MYRImageSourceMenuStrategyItem> item);
    bool dividerHidden() const;
    void setDividerHidden(bool hidden);
    void setHighlighted(bool highlighted) override;
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }

protected:
    friend class ui::View;
    MYRImageSourceMenuCell() = default;

private:
    std::shared_ptr<MYRImageSourceMenuStrategyItem> strategyItem_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> menuLabel_;
    std::shared_ptr<ui::View> divider_;
    ui::Size imageSpaceSize_;
    ui::Size cellSize_;
};

// The list of picture sources under a 44-point "Images" bar, optionally with a back chevron. Its rows and
// their actions come from the image menu strategy, decided once when the menu is made. Choosing a row closes
// the popover unless the row shows its own screen there, then runs the row's action; a dimmed row ignores taps.
class MYRImageSourceMenuViewController : public ui::ViewController,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegateFlowLayout {
public:
    enum class BackButton { Hidden, Shown };
    static std::shared_ptr<MYRImageSourceMenuViewController>
    initWithViewControllerDelegate(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
                                   const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate,
                                   BackButton backButton);
    const char* className() const override { return "MYRImageSourceMenuViewController"; }

    void loadView() override;
    // The row list's size: the screen's width on a phone, else the widest row but at least 200 points; 44 a row.
    ui::Size preferredMenuSize();

    std::shared_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate() const
    {
        return delegate_.lock();
    }
    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    // Also the strategy's popover.
    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover);
    ui::Color accentColor() const;
    void setAccentColor(const ui::Color& color);
    void backButtonHandler();

    const std::shared_ptr<MYRImageMenuStrategy>& menuStrategy() const { return menuStrategy_; }
    const std::shared_ptr<ui::CollectionView>& menu() const { return menu_; }
    const std::shared_ptr<ui::View>& navigationBar() const { return navigationBar_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    MYRImageSourceMenuViewController() = default;
    // What the factory builds, in order: the strategy, the container, the title bar and the row list.
    void setUp(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
               const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate, BackButton backButton);
    // Makes the strategy, asks it for its rows and hands it to the receiver.
    virtual void createStrategy(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
                                const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate);

private:
    void createContainerView();
    void createNavigationBar(BackButton backButton);
    void createMenu();

    std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> delegate_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
    std::shared_ptr<MYRImageMenuStrategy> menuStrategy_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::CollectionView> menu_;
    std::shared_ptr<ui::View> navigationBar_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> backButton_;
    ui::Size menuSize_;
};
