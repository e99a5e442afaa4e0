#pragma once

#include <functional>
#include <memory>

class OrganizerViewDelegate;

namespace ui {
class View;
class ViewController;
} // namespace ui

// What the tool bar, the organizer and sharing reach of the root view controller, which sits above them and
// installs itself here when it is made. Main thread.
class RootViewHost {
public:
    virtual ~RootViewHost() = default;
    virtual std::shared_ptr<ui::View> rootView() const = 0;
    virtual std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const = 0;
    virtual void showModalView(const std::shared_ptr<ui::View>& view, bool animated, std::function<void()> onClose) = 0;
    virtual void hideModalViewAnimated(bool animated, std::function<void()> completion) = 0;
    // The controller that presents over the interface.
    virtual std::shared_ptr<ui::ViewController> presentingViewController() = 0;
    virtual bool isSettingsOpen() const = 0;
    virtual void openSettingsAnimated(bool animated) = 0;
    virtual void closeSettingsAnimated(bool animated) = 0;
    virtual void resetTooltips() = 0;
    // The heads-up display's confirmations of a finished share.
    virtual void showSaveToQJFinishedHUD() = 0;
    virtual void showSendToDesktopFinishedHUD() = 0;
    virtual void sendEmail() = 0;
    // The usage-report choice, kept by the application core for analytics and crash reports alike.
    virtual void setAnalyticsOptIn(bool optIn) = 0;
    virtual void releasePellocToolsView() = 0;
    // The page is open: the tool bar and the drawing area show and the tool bar brings its header in.
    virtual void enterDrawingScreen() = 0;

    static std::shared_ptr<RootViewHost> current();
    static void setCurrent(std::weak_ptr<RootViewHost> host);
};
