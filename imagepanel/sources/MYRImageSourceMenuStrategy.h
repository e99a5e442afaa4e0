#pragma once

#include "platform/graphics/Geometry.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MYRCameraRollAction;
class MYRImageAction;
class MYRImageSourceDelegate;
class MYRImageSourceMenuActionProtocol;
class MYRImageSourceMenuViewControllerDelegate;
class VoruzaCommonPopoverController;

// One row of the image-source menu, made from a description whose keys are the property names: "text" and
// "imageName" (strings), "action" (a shared MYRImageSourceMenuActionProtocol), "opensSubmenu" (bool) and
// "shouldDisplayItem" (a bool() block). A key that is missing, or holds another kind, leaves its default.
class MYRImageSourceMenuStrategyItem {
public:
    using Dictionary = std::map<std::string, std::any>;
    using DisplayTest = std::function<bool()>;

    static std::shared_ptr<MYRImageSourceMenuStrategyItem> initWithDictionary(const Dictionary& dictionary);

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<std::string>& imageName() const { return imageName_; }
    void setImageName(std::optional<std::string> name) { imageName_ = std::move(name); }
    const std::shared_ptr<MYRImageSourceMenuActionProtocol>& action() const { return action_; }
    void setAction(std::shared_ptr<MYRImageSourceMenuActionProtocol> action) { action_ = std::move(action); }
    // Whether the action shows its own screen in the menu's popover, which must then stay open.
    bool opensSubmenu() const { return opensSubmenu_; }
    void setOpensSubmenu(bool opens) { opensSubmenu_ = opens; }
    // Carried with the row; the menu asks the action instead.
    const DisplayTest& shouldDisplayItem() const { return shouldDisplayItem_; }
    void setShouldDisplayItem(DisplayTest test);

private:
    std::optional<std::string> text_;
    std::optional<std::string> imageName_;
    std::shared_ptr<MYRImageSourceMenuActionProtocol> action_;
    bool opensSubmenu_ = false;
    DisplayTest shouldDisplayItem_ = [] { return true; };
};
using MYRImageSourceMenuStrategyItemPtr = std::shared_ptr<MYRImageSourceMenuStrategyItem>;

// Turns row descriptions into items and keeps those whose action is to be shown.
class MYRImageSourceMenuStrategy {
public:
    static std::shared_ptr<MYRImageSourceMenuStrategy>
    initWithDictionaryArray(const std::vector<MYRImageSourceMenuStrategyItem::Dictionary>& dictionaries);
    virtual ~MYRImageSourceMenuStrategy() = default;

    // Asks each row's action once; until then no row is active.
    void updateActiveItems();
    const std::vector<MYRImageSourceMenuStrategyItemPtr>& activeItems() const { return activeItems_; }
    const std::vector<MYRImageSourceMenuStrategyItemPtr>& items() const { return items_; }

    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    virtual void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
    {
        presentingPopover_ = std::move(popover);
    }

    // The largest size a row may take.
    static cg::Size maxCellSize() { return {0, 0}; }

protected:
    MYRImageSourceMenuStrategy() = default;
    void setItems(const std::vector<MYRImageSourceMenuStrategyItem::Dictionary>& dictionaries);

private:
    std::vector<MYRImageSourceMenuStrategyItemPtr> items_;
    std::vector<MYRImageSourceMenuStrategyItemPtr> activeItems_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
};

// The image-source menu's rows: photo library, camera, cloud files, market and, while the pasteboard holds a
// picture, paste. Hands the host, the receiver and (to the photo library only) the popover to its actions.
class MYRImageMenuStrategy : public MYRImageSourceMenuStrategy {
public:
    static std::shared_ptr<MYRImageMenuStrategy> create();

    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover) override;
    std::shared_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate() const
    {
        return viewControllerDelegate_.lock();
    }
    void setViewControllerDelegate(std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> delegate);
    std::shared_ptr<MYRImageSourceDelegate> imageSourceDelegate() const { return imageSourceDelegate_.lock(); }
    void setImageSourceDelegate(std::weak_ptr<MYRImageSourceDelegate> delegate);

    // A phone's application frame width on a phone, the layers panel's width elsewhere; 44 high.
    static cg::Size maxCellSize();

    const std::vector<std::shared_ptr<MYRImageAction>>& imageActions() const { return imageActions_; }

protected:
    MYRImageMenuStrategy() = default;

private:
    std::shared_ptr<MYRCameraRollAction> cameraRollAction_;
    std::vector<std::shared_ptr<MYRImageAction>> imageActions_;
    std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate_;
    std::weak_ptr<MYRImageSourceDelegate> imageSourceDelegate_;
};
