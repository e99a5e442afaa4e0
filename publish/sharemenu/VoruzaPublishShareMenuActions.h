#pragma once

#include "platform/ui/containers/PopoverController.h"
#include "publish/VoruzaPublish.h"
#include "publish/sharemenu/VoruzaPublishShareMenu.h"
#include "publish/sharemenu/VoruzaPublishShareMenuCommands.h"

#include <memory>

namespace ui {
class ActivityViewController;
}
class VoruzaCommonPopoverController;
class VoruzaPublishComponentModalTransitionDelegate;

// The desktop's print activity, never offered from the menu.
inline constexpr const char kVoruzaPublishShareMenuPrintActivityType[] = "ui.activity.Print";

// The publish entry: checks the network, asks the host, then opens the work-in-progress editor.
class VoruzaPublishShareMenuFolivoWIPAction : public VoruzaPublishShareMenuPopoverBaseActionProtocol {
public:
    void runAction() override;
    const std::shared_ptr<ui::ViewController>& presentingViewController() const { return presenting_; }
    void setPresentingViewController(std::shared_ptr<ui::ViewController> c) { presenting_ = std::move(c); }
    std::shared_ptr<VoruzaPublishURLDelegate> urlDelegate() const { return urlDelegate_.lock(); }
    void setUrlDelegate(std::weak_ptr<VoruzaPublishURLDelegate> d) { urlDelegate_ = std::move(d); }

private:
    std::shared_ptr<ui::ViewController> presenting_;
    std::weak_ptr<VoruzaPublishURLDelegate> urlDelegate_;
};

class VoruzaPublishShareMenuFolivoCommands : public VoruzaPublishShareMenuAnyCommand {
public:
    // One publish at a time: a second one shows the already-in-progress alert and leaves the first alone.
    static void publishWipForShareItems(const VoruzaPublishShareItems& items,
                                        const std::shared_ptr<ui::ViewController>& presenter,
                                        const std::weak_ptr<VoruzaPublishURLDelegate>& urlDelegate);
};

// The publish under way: the facade's work-in-progress host, reporting start and end to the menu's host.
// One instance at a time, let go when a publish ends or the editor closes unpublished.
class VoruzaPublishShareMenuPublishWip : public VoruzaPublishWIPDelegate,
                                         public std::enable_shared_from_this<VoruzaPublishShareMenuPublishWip> {
public:
    static std::shared_ptr<VoruzaPublishShareMenuPublishWip> instance();
    // The instance if one is held, without making one.
    static std::shared_ptr<VoruzaPublishShareMenuPublishWip> existing();
    // Wraps any other error in the cannot-publish command error before it goes to the presenter.
    static void presentError(const ns::ErrorPtr& error, const std::string& message, const std::string& comment);

    void publish(const VoruzaPublishShareItems& items, const std::shared_ptr<ui::ViewController>& presenter,
                 const std::weak_ptr<VoruzaPublishURLDelegate>& urlDelegate);
    std::shared_ptr<ui::ViewController> donePublish(const VoruzaPublishShareItems& items,
                                                    const ns::DictionaryPtr& returnedData, bool success,
                                                    const ns::ErrorPtr& error);
    std::shared_ptr<ui::ViewController> publishFinishedSuccessfully(bool success, const ns::DictionaryPtr& returnedData,
                                                                    const ns::ErrorPtr& error);
    bool isPublishing() const { return publishing_; }
    const VoruzaPublishShareItems& shareItems() const { return items_; }

    void wipPublishDidClose() override;
    void wipPublishDidStart() override;
    bool implementsWipPublishDidComplete() const override { return true; }
    std::shared_ptr<ui::ViewController> wipPublishDidComplete(const ns::Value& wipId,
                                                              const ns::Value& revisionId) override;
    void wipPublishDidFail(const ns::ErrorPtr& error) override;
    void wipEditDidFail(const ns::ErrorPtr& error) override;
    bool implementsOpenAppURL() const override { return true; }
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;

private:
    static void release();

    VoruzaPublishShareItems items_;
    std::weak_ptr<VoruzaPublishURLDelegate> urlDelegate_;
    bool publishing_ = false;
};

// The last entry: hands the items' images and names to the desktop's share sheet in place of the menu.
class VoruzaPublishShareMenuMoreAction : public VoruzaPublishShareMenuPopoverBaseActionProtocol,
                                         public ui::PopoverControllerDelegate,
                                         public std::enable_shared_from_this<VoruzaPublishShareMenuMoreAction> {
public:
    void runAction() override;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;

    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> p) { presentingPopover_ = std::move(p); }
    std::shared_ptr<ui::ViewController> presentingViewController() const { return presenting_.lock(); }
    void setPresentingViewController(std::weak_ptr<ui::ViewController> c) { presenting_ = std::move(c); }
    // The items of the sheet on screen.
    const VoruzaPublishShareItems& shareItems() const { return items_; }
    // The sheet on screen, if any.
    const std::shared_ptr<ui::ActivityViewController>& sheet() const { return sheet_; }
    const std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate>& transitionDelegate() const
    {
        return transitionDelegate_;
    }

private:
    void sheetClosed(const std::optional<std::string>& activityType, bool completed);

    VoruzaPublishShareItems items_;
    std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> transitionDelegate_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
    std::shared_ptr<ui::ActivityViewController> sheet_;
    std::weak_ptr<ui::ViewController> presenting_;
};
