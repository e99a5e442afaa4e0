/*
 * Declares how the pen menu's controller is reached from each side: the host sets contents, hidden
 * flags and the popover background, while the menu view, popovers, contents and clipboard service
 * call back through the inherited delegate interfaces. Custom nodes live in arrays of four, and
 * the numbered accessors are thin wrappers over them. Contents, the clipboard service and the open
 * popover are owned, while the host is held weakly. Objects must come from create(), since the
 * constructor is protected and leaves the contents empty.
 */
#pragma once

#include "device/kit/core/VoruzaClipboardDataService.h"
#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "device/ui/VoruzaDevicePenMenuView.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>

// Posted by viewWillAppear and viewWillDisappear through the default centre, without an object, so
// a listener cannot tell from the notice which menu sent it.
inline constexpr const char* VoruzaDevicePenMenuWillAppearNotification = "VoruzaDevicePenMenuWillAppearNotification";
inline constexpr const char* VoruzaDevicePenMenuWillDisappearNotification =
    "VoruzaDevicePenMenuWillDisappearNotification";

// The pen menu's controller: holds a content controller per node, keeps each node's appearance in step with its
// content, and opens the chosen node's content in a popover beside it (one at a time).
class VoruzaDevicePenMenuViewController : public ui::ViewController,
                                          public VoruzaDevicePenMenuViewDelegate,
                                          public VoruzaDevicePenMenuPopoverDelegate,
                                          public ui::PopoverControllerDelegate,
                                          public VoruzaClipboardDataServiceDelegate {
public:
    using Content = std::shared_ptr<ui::ViewController>;
    using Completion = VoruzaDevicePenMenuView::Completion;

    // Returns a controller whose colour and clipboard contents are made, with the colour node
    // shown and the four custom nodes hidden.
    static std::shared_ptr<VoruzaDevicePenMenuViewController> create();
    ~VoruzaDevicePenMenuViewController() override;
    const char* className() const override { return "VoruzaDevicePenMenuViewController"; }

    // Goes through view(), so it depends on the view being the one loadView installs.
    std::shared_ptr<VoruzaDevicePenMenuView> menuView();

    // Refreshes the accent colour first, then hands the completion to the menu view.
    void showAnimated(bool animated, Completion completion);
    // Closes an open node popover first.
    void hideAnimated(bool animated, Completion completion);

    const Content& colorContentViewController() const { return color_; }
    // Moves the appearance observer from the old content to the new one. An empty content is
    // accepted and leaves the node with its last appearance.
    void setColorContentViewController(Content content);
    const Content& clipboardContentViewController() const { return clipboard_; }
    const Content& customNode1ContentViewController() const { return custom_[0]; }
    const Content& customNode2ContentViewController() const { return custom_[1]; }
    const Content& customNode3ContentViewController() const { return custom_[2]; }
    const Content& customNode4ContentViewController() const { return custom_[3]; }
    // Node numbers start at 1 and array slots at 0, so node 1 is slot 0 and node 4 is slot 3.
    void setCustomNode1ContentViewController(Content content) { setCustomContent(0, std::move(content)); }
    void setCustomNode2ContentViewController(Content content) { setCustomContent(1, std::move(content)); }
    void setCustomNode3ContentViewController(Content content) { setCustomContent(2, std::move(content)); }
    void setCustomNode4ContentViewController(Content content) { setCustomContent(3, std::move(content)); }

    bool isColorNodeHidden() const { return colorHidden_; }
    void setColorNodeHidden(bool hidden);
    bool isShareMenuNodeHidden() const { return shareHidden_; }
    void setShareMenuNodeHidden(bool hidden) { shareHidden_ = hidden; }
    // The getters answer from the stored flags without touching the menu view, so the flags and
    // the view must be changed together, through setCustomHidden.
    bool isCustomNode1Hidden() const { return customHidden_[0]; }
    bool isCustomNode2Hidden() const { return customHidden_[1]; }
    bool isCustomNode3Hidden() const { return customHidden_[2]; }
    bool isCustomNode4Hidden() const { return customHidden_[3]; }
    void setCustomNode1Hidden(bool hidden) { setCustomHidden(0, hidden); }
    void setCustomNode2Hidden(bool hidden) { setCustomHidden(1, hidden); }
    void setCustomNode3Hidden(bool hidden) { setCustomHidden(2, hidden); }
    void setCustomNode4Hidden(bool hidden) { setCustomHidden(3, hidden); }

    // Null when no host was set or when it has been destroyed, so the result needs a test at each
    // use.
    std::shared_ptr<VoruzaDevicePenMenuViewControllerDelegate> penNibbetMenuDelegate() const { return host_.lock(); }
    void setPenNibbetMenuDelegate(std::weak_ptr<VoruzaDevicePenMenuViewControllerDelegate> host)
    {
        host_ = std::move(host);
    }
    // The background of node popovers that have an arrow; the platform's own when none.
    const std::optional<ui::PopoverBackgroundViewClass>& popoverBackgroundViewClass() const { return backgroundClass_; }
    // Read when a popover is presented, so a new value affects the next popover and not one
    // already open. Arrowless popovers ignore it.
    void setPopoverBackgroundViewClass(std::optional<ui::PopoverBackgroundViewClass> viewClass)
    {
        backgroundClass_ = std::move(viewClass);
    }
    // A borrowed pointer: resetService replaces the service behind it, so it should be fetched
    // again rather than kept.
    VoruzaClipboardDataService* clipboardDataService() const { return clipboardService_.get(); }
    // A fresh clipboard service for the kit's current cloud, whose delegate this controller is.
    void resetService();
    // The menu has nothing to show for it: signing in again is the clipboard browser's.
    void serviceNotAuthenticated() override {}
    // Null when no node popover is open. A popover that a content manages itself does not appear
    // here.
    const std::shared_ptr<ui::PopoverController>& popoverController() const { return popover_; }

    // Gives null for an unknown type as well as for an empty slot.
    Content contentViewControllerForNodeType(VoruzaDevicePenMenuNodeType type) const;
    // Meaningful only for a content held in one of the slots, as it has no result for "not found".
    VoruzaDevicePenMenuNodeType nodeTypeForContentViewController(const ui::ViewController* content) const;
    void setAppearanceFromContentController(const Content& content);
    void updateAccentColor();

    // Closes an open popover, then brings the other nodes back.
    void dismissPopoverAnimated(bool animated) override;
    void dismissPopover() override { dismissPopoverAnimated(true); }

    // The ring's messages.
    bool hasPopoverContentForNodeType(VoruzaDevicePenMenuNodeType type) override;
    // Does nothing for a node without popover content; otherwise the rect is the node's place in
    // the menu, used as the anchor unless the popover is arrowless.
    void presentPopoverInRect(const ui::Rect& rect, VoruzaDevicePenMenuNodeType type) override;
    void nodeDidTouchDownInsideForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point location) override;
    void nodeTouchMovedForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point location) override;
    void nodeDidTouchUpInsideForNodeType(VoruzaDevicePenMenuNodeType type) override;

    // The node popover's.
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return true; }
    // Accepts notices from any popover, but clears the stored one only if it is the sender.
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    // Changes only the rect; the view the popover is anchored in is left as it is.
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Works as a pair with didRotateFromInterfaceOrientation: this one saves the open content and
    // the other consumes it.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

protected:
    // Lets the base class reach the protected constructor, which keeps other code from making an
    // object that skips init().
    friend class ui::ViewController;
    VoruzaDevicePenMenuViewController() = default;

private:
    void init();
    // Index must be 0 to 3; it is not range checked.
    void setCustomContent(int index, Content content);
    void setCustomHidden(int index, bool hidden);
    void observeAppearance(const Content& content);
    void stopObservingAppearance(const Content& content);
    void closePopover(bool animated);
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> weakSelf();

    Content color_;
    Content clipboard_;
    // Indexed by node type as well as by the numbered setters, so the slot order is tied to the
    // enum's values.
    Content custom_[4];
    bool colorHidden_ = false;
    bool shareHidden_ = false;
    // Matches what init() tells the menu view, so flags and view agree from the start.
    bool customHidden_[4] = {true, true, true, true};
    // Weak, so the menu does not keep its host alive.
    std::weak_ptr<VoruzaDevicePenMenuViewControllerDelegate> host_;
    std::optional<ui::PopoverBackgroundViewClass> backgroundClass_;
    std::shared_ptr<VoruzaClipboardDataService> clipboardService_;
    // The content whose popover was open when a rotation began; it is always one of the node contents above.
    ui::ViewController* currentContent_ = nullptr;
    // Set only while a popover made by presentPopoverInRect is current; closing and dismissal both
    // empty it.
    std::shared_ptr<ui::PopoverController> popover_;
};
