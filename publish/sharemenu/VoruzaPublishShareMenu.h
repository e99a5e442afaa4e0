#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "publish/VoruzaPublish.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Activity;
class ImageView;
class Label;
class View;
} // namespace ui
class VoruzaPublishShareMenuFolivoWIPAction;
class VoruzaPublishShareMenuMoreAction;
class VoruzaPublishShareMenuPopoverBaseViewController;
class VoruzaPublishShareMenuPopoverStrategy;

extern const char* const kVoruzaPublishShareMenuDestinationFolivoWIP;
extern const char* const kVoruzaPublishShareMenuDestinationPushToTamsor;
extern const char* const kVoruzaPublishShareMenuDestinationPushToLinovar;
extern const char* const kVoruzaPublishShareMenuDestinationCopyQJ;
extern const char* const kVoruzaPublishShareMenuDestinationMore;

extern const char* const kVoruzaPublishShareMenuItemKeyImage;
extern const char* const kVoruzaPublishShareMenuItemKeyData;
extern const char* const kVoruzaPublishShareMenuItemKeyDataType;
extern const char* const kVoruzaPublishShareMenuItemKeyDataExtension;
extern const char* const kVoruzaPublishShareMenuItemKeyWipId;
extern const char* const kVoruzaPublishShareMenuItemKeyRevisionId;
extern const char* const kVoruzaPublishShareMenuItemKeyXMPMetadata;
extern const char* const kVoruzaPublishShareMenuItemKeyName;
extern const char* const kVoruzaPublishShareMenuItemKeyProjectTags;
extern const char* const kVoruzaPublishShareMenuItemKeyFacebookAppId;
// The boolean the copy command hands its responder.
extern const char* const kVoruzaPublishShareMenuKeyCompleted;

// One share item: values by the item keys above and the host's own keys. Values keep their own types
// (images, layered documents, bytes, strings), which the host and the destination agree on.
using VoruzaPublishShareItem = std::map<std::string, std::any>;
using VoruzaPublishShareItems = std::vector<VoruzaPublishShareItem>;

// The host of the share menu: it gives the items and hears the share's start and end.
class VoruzaPublishShareMenuDelegate : public virtual VoruzaPublishURLDelegate {
public:
    virtual void willPresentInView(ui::View& view, ui::Rect buttonRect) = 0;
    virtual void shareMenuDismissed() = 0;
    // None or empty: nothing to share.
    virtual std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& destination) = 0;
    virtual void shareStarted(const std::string& destination) = 0;
    // The publish flow shows its closing screen on the answer.
    virtual std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                                               const ns::DictionaryPtr& returnedData,
                                                               const std::optional<std::string>& destination,
                                                               const ns::ErrorPtr& error) = 0;
    // Optional: by default the share goes on at once.
    virtual void shareDestinationChosen(const std::string& /*destination*/, std::function<void(bool)> continueSharing)
    {
        continueSharing(true);
    }
    virtual bool useRevisionTextInMenu() { return false; }
    virtual bool useSaveToPSD() { return false; }
    virtual std::vector<std::shared_ptr<ui::Activity>> activityTypesForMore() { return {}; }
    virtual std::vector<std::string> excludedActivityTypesForMore() { return {}; }
};

// What a menu entry does when chosen.
class VoruzaPublishShareMenuPopoverBaseActionProtocol {
public:
    virtual ~VoruzaPublishShareMenuPopoverBaseActionProtocol() = default;
    virtual void runAction() = 0;
    virtual bool shouldShowAction() { return true; }
};

// The entries that store the page: the copy and the two pushes.
class VoruzaPublishShareMenuStoringAction : public VoruzaPublishShareMenuPopoverBaseActionProtocol {
public:
    explicit VoruzaPublishShareMenuStoringAction(std::string destination) : destination_(std::move(destination)) {}
    bool useSaveToPSD() const { return useSaveToPSD_; }
    void setUseSaveToPSD(bool value) { useSaveToPSD_ = value; }
    const std::string& destination() const { return destination_; }
    // The items of the share under way, until it ends.
    virtual const VoruzaPublishShareItems& shareItems() const = 0;

private:
    std::string destination_;
    bool useSaveToPSD_ = false;
};

// One entry of the menu.
class VoruzaPublishShareMenuPopoverBaseStrategyItem {
public:
    enum class Dismiss { No, Yes };
    VoruzaPublishShareMenuPopoverBaseStrategyItem(
        std::string text, std::string imageName,
        std::shared_ptr<VoruzaPublishShareMenuPopoverBaseActionProtocol> action, Dismiss dismiss)
        : text(std::move(text)), imageName(std::move(imageName)), action(std::move(action)), shouldDismiss(dismiss)
    {
    }
    std::string text;
    // A PNG of the kit's bundle, without extension.
    std::string imageName;
    std::shared_ptr<VoruzaPublishShareMenuPopoverBaseActionProtocol> action;
    Dismiss shouldDismiss;
};
using VoruzaPublishShareMenuItemPtr = std::shared_ptr<VoruzaPublishShareMenuPopoverBaseStrategyItem>;

// The entries in order and those now shown (an action may hide its own).
class VoruzaPublishShareMenuPopoverBaseStrategy {
public:
    explicit VoruzaPublishShareMenuPopoverBaseStrategy(std::vector<VoruzaPublishShareMenuItemPtr> items)
        : items_(std::move(items))
    {
    }
    virtual ~VoruzaPublishShareMenuPopoverBaseStrategy() = default;
    void updateActiveItems();
    const std::vector<VoruzaPublishShareMenuItemPtr>& activeItems() const { return activeItems_; }
    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    virtual void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
    {
        presentingPopover_ = std::move(popover);
    }

private:
    std::vector<VoruzaPublishShareMenuItemPtr> items_;
    std::vector<VoruzaPublishShareMenuItemPtr> activeItems_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
};

// The share menu's five entries: publish, copy to the cloud, the two pushes and more.
class VoruzaPublishShareMenuPopoverStrategy : public VoruzaPublishShareMenuPopoverBaseStrategy {
public:
    static std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> create();
    VoruzaPublishShareMenuPopoverStrategy(std::vector<VoruzaPublishShareMenuItemPtr> items,
                                          std::shared_ptr<VoruzaPublishShareMenuMoreAction> more,
                                          std::shared_ptr<VoruzaPublishShareMenuFolivoWIPAction> wip);
    void showRevisionMenuText(bool revision);
    void showSaveToPSDText(bool saveToPSD);
    const std::shared_ptr<VoruzaPublishShareMenuMoreAction>& moreAction() const { return moreAction_; }
    const std::shared_ptr<VoruzaPublishShareMenuFolivoWIPAction>& wipAction() const { return wipAction_; }
    // Also the more action's popover.
    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover) override;

private:
    std::shared_ptr<VoruzaPublishShareMenuMoreAction> moreAction_;
    std::shared_ptr<VoruzaPublishShareMenuFolivoWIPAction> wipAction_;
    std::string feedbackString_, revisionString_;
    VoruzaPublishShareMenuItemPtr folivoMenuItem_, copySaveToQJMenuItem_;
};

// One row: the entry's icon tinted in the menu's accent colour, its text and a divider under both. From its
// making to its end it observes "sharedInstance.accentColor" of the menu's class and re-tints its icon.
class VoruzaPublishShareMenuPopoverBaseCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaPublishShareMenuPopoverBaseCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "VoruzaPublishShareMenuPopoverBaseCell"; }
    static std::string identifier() { return "kVoruzaPublishShareMenuPopoverBaseCellIdentifier"; }

    const VoruzaPublishShareMenuItemPtr& strategyItem() const { return strategyItem_; }
    void setStrategyItem(VoruzaPublishShareMenuItemPtr item);
    bool dividerHidden() const;
    void setDividerHidden(bool hidden);
    void setHighlighted(bool highlighted) override;
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }

protected:
    friend class ui::View;
    VoruzaPublishShareMenuPopoverBaseCell() = default;

private:
    VoruzaPublishShareMenuItemPtr strategyItem_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> menuLabel_;
    std::shared_ptr<ui::View> divider_;
    ns::Connection accentObservation_;
};

// The list of entries: 360 x 50 rows in a collection view that is the controller's view.
class VoruzaPublishShareMenuPopoverBaseViewController : public ui::ViewController,
                                                        public ui::CollectionViewDataSource,
                                                        public ui::CollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<VoruzaPublishShareMenuPopoverBaseViewController>
    initWithStrategy(std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> strategy);
    const char* className() const override { return "VoruzaPublishShareMenuPopoverBaseViewController"; }

    static ui::Size cellSize() { return {360, 50}; }
    ui::Size preferredContentSize() const;
    void loadView() override;
    void reloadStrategy();
    // Dismisses the popover, animated, then tells the shared menu.
    void dismiss();
    const std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy>& strategy() const { return strategy_; }
    std::shared_ptr<VoruzaCommonPopoverController> popover() const { return popover_.lock(); }
    // Also the strategy's popover.
    void setPopover(std::weak_ptr<VoruzaCommonPopoverController> popover);
    std::shared_ptr<ui::CollectionView> menu() const { return menu_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishShareMenuPopoverBaseViewController() = default;

private:
    std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> strategy_;
    std::weak_ptr<VoruzaCommonPopoverController> popover_;
    std::shared_ptr<ui::CollectionView> menu_;
};

// The portfolio network's share menu: a popover of five entries, each running its action against the host.
// One menu on screen at a time. Main thread.
class VoruzaPublishShareMenu : public VoruzaCommonPopoverControllerDelegate, public ns::Object {
public:
    static std::shared_ptr<VoruzaPublishShareMenu> sharedInstance();
    // Whether the shared menu was made yet (it is made on first use).
    static bool exists();

    std::shared_ptr<VoruzaPublishShareMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishShareMenuDelegate> delegate) { delegate_ = std::move(delegate); }
    // Observable: the rows follow "sharedInstance.accentColor" of the class.
    const ui::Color& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color);
    const ui::PopoverBackgroundViewClass& popoverBackgroundViewClass() const { return backgroundClass_; }
    void setPopoverBackgroundViewClass(ui::PopoverBackgroundViewClass c) { backgroundClass_ = std::move(c); }
    const std::shared_ptr<VoruzaPublishShareMenuPopoverBaseViewController>& shareMenuViewController() const
    {
        return viewController_;
    }
    const std::shared_ptr<VoruzaPublishShareMenuPopoverBaseViewController>& viewController() const
    {
        return viewController_;
    }
    const std::shared_ptr<ui::ViewController>& presentingViewController() const { return presenting_; }
    // The popover on screen; none while the menu is not shown.
    const std::shared_ptr<VoruzaCommonPopoverController>& popover() const { return popover_; }
    bool isShown() const;

    void showIn(const std::shared_ptr<ui::ViewController>& controller, ui::Rect fromRect,
                unsigned long permittedArrowDirections);
    void dismiss();

    // What the actions ask, forwarded to the host.
    void shareDestinationChosen(const std::string& destination, std::function<void(bool)> continueSharing);
    std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& destination);
    void shareStarted(const std::string& destination);
    std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                                       const ns::DictionaryPtr& returnedData,
                                                       const std::optional<std::string>& destination,
                                                       const ns::ErrorPtr& error);
    std::vector<std::shared_ptr<ui::Activity>> activityTypesForMore();
    std::vector<std::string> excludedActivityTypesForMore();
    // YES when online; otherwise an OK alert on the presenting controller.
    [[nodiscard]] bool showAlertIfNotOnline(const std::string& title, const std::string& message);
    void dismissedPopover();

    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override;

    VoruzaPublishShareMenu();

private:
    std::weak_ptr<VoruzaPublishShareMenuDelegate> delegate_;
    ui::Color accentColor_;
    ui::PopoverBackgroundViewClass backgroundClass_;
    std::shared_ptr<VoruzaPublishShareMenuPopoverStrategy> strategy_;
    std::shared_ptr<VoruzaPublishShareMenuPopoverBaseViewController> viewController_;
    std::shared_ptr<ui::ViewController> presenting_;
    std::shared_ptr<VoruzaCommonPopoverController> popover_;
};
