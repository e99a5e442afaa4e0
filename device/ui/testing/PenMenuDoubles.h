/*
 * Plays the two sides a pen menu talks to: the content behind a node and the host that lets the
 * menu open. A test sets the public fields, drives the menu, then reads back the logged names, the
 * rectangle and the button position. Queries and setters leave no entry in the log, so a test can
 * compare it whole.
 */
#pragma once

#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace device_testing {

// A node's content: answers as the test sets and records each call by name.
class RecordingPenContent : public ui::ViewController, public VoruzaDevicePenContentViewControllerDelegate {
public:
    static std::shared_ptr<RecordingPenContent> create();
    const char* className() const override { return "RecordingPenContent"; }

    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override { return appearance_; }
    // Notifies "nodeAppearance", as a content's own change does.
    void setNodeAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance);
    unsigned long popoverArrowDirection() const override { return arrowDirection; }
    // Null before a delegate is set and again once that delegate has been destroyed.
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override
    {
        return popoverDelegate_.lock();
    }
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = std::move(delegate);
    }
    bool hasPopoverContent() const override { return hasContent; }
    void nodeDidTouchUpInside() override { calls.push_back("up"); }
    void nodeDidTouchDownInsideAtLocation(ui::Point) override { calls.push_back("down"); }
    void nodeTouchMovedToLocation(ui::Point) override { calls.push_back("moved"); }
    void willPresentInView(const std::shared_ptr<ui::View>&, const ui::Rect& rect) override;
    bool popoverContentManagedByNode() const override { return managedByNode; }
    void showPopoverWithController(const std::shared_ptr<ui::ViewController>&, const ui::Rect& rect) override;
    // Kept without an entry in calls; a test reads the latest position from nodeButtonPosition.
    void setNodeButtonPosition(ui::Point p) override { nodeButtonPosition = p; }
    void popoverDismissed() override { calls.push_back("popoverDismissed"); }

    unsigned long arrowDirection = 4;
    bool hasContent = true;
    bool managedByNode = false;
    std::vector<std::string> calls;
    // Written by both willPresentInView and showPopoverWithController, so it holds whichever came
    // last; calls tells which.
    ui::Rect presentedRect;
    ui::Point nodeButtonPosition;

protected:
    friend class ui::ViewController;
    RecordingPenContent() = default;

private:
    // Made with the content, so nodeAppearance() is non-null until a test stores a null one.
    std::shared_ptr<VoruzaDeviceNodeAppearance> appearance_ = VoruzaDeviceNodeAppearance::create();
    // Weak, so the content does not keep its delegate alive.
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
};

// The menu's host: says whether the menu may open and over which controller.
class PenMenuHost : public VoruzaDevicePenMenuViewControllerDelegate {
public:
    bool shouldPresentNibbetMenu() override { return allow; }
    std::shared_ptr<ui::ViewController> willPresentInViewController() override { return presenter; }

    bool allow = true;
    // Null until a test sets it, and handed out as it is.
    std::shared_ptr<ui::ViewController> presenter;
};

} // namespace device_testing
