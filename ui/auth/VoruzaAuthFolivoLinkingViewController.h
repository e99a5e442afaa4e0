/*
 * Two classes cooperate here: a screen that shows the linking page in a web view, and a navigation
 * controller that wraps the screen and offers the VoruzaAuthLinkingShell setters to its owner.
 * Values set on the navigation controller wait in its own fields until viewDidLoad copies them to
 * the screen. The screen then loads its address, acts as the web view's delegate, and reports
 * through the success and dismiss blocks.
 */
#pragma once

#include "model/auth/base/VoruzaUXAuthPresenter.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/system/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
}

// The portfolio network's linking page inside a small local page; the page talks back through
// "voruza-auth-protocol://". Only an https linking address is loaded, written into the page escaped.
class VoruzaAuthFolivoLinkingViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    using ErrorBlock = VoruzaAuthLinkingShell::ErrorBlock;

    // Creation goes through here because the constructor is protected, and the class calls
    // shared_from_this, which needs a shared_ptr owner.
    static std::shared_ptr<VoruzaAuthFolivoLinkingViewController> create();
    ~VoruzaAuthFolivoLinkingViewController() override;
    const char* className() const override { return "VoruzaAuthFolivoLinkingViewController"; }

    const std::optional<ns::URL>& linkingUIURL() const { return linkingUIURL_; }
    // Only stores the address; it takes effect at the next loadURL, and an empty optional makes
    // loadURL return before building a page.
    void setLinkingUIURL(std::optional<ns::URL> url) { linkingUIURL_ = std::move(url); }
    const std::shared_ptr<ui::ViewController>& hostingViewController() const { return hosting_; }
    // The host is held by a strong reference and is the controller that closeWindow finally
    // dismisses when no dismiss block is set.
    void setHostingViewController(std::shared_ptr<ui::ViewController> value) { hosting_ = std::move(value); }
    void setSuccessBlock(std::function<void()> block) { successBlock_ = std::move(block); }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }
    void setDismissBlock(ErrorBlock block) { dismissBlock_ = std::move(block); }
    // Null until loadView has run, as is the spinner below.
    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<ui::ActivityIndicatorView> loadingSpinner() const { return spinner_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void loadURL();
    void closeWindow();
    void closeButtonHandler() { closeWindow(); }
    // Dismisses this screen without animation and passes both arguments on to the hosting
    // controller, if there is one.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion);

    // The local page for a frame of that size (cut to whole points) around the address; none for an address
    // that is not https.
    static std::optional<std::string> localPage(double width, double height, const std::optional<ns::URL>& address);
    // The page around any address text, whose messages are taken only from `origin`.
    static std::string pageForAddress(double width, double height, const std::string& address,
                                      const std::string& origin);
    // Text for an HTML attribute: & " ' < > as character references.
    static std::string attributeEscaped(const std::string& text);

    // Returning false cancels the navigation, which is how the page's custom-scheme signals are
    // consumed.
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ns::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

protected:
    // Gives ui::ViewController access to the protected constructor.
    friend class ui::ViewController;
    VoruzaAuthFolivoLinkingViewController() = default;

private:
    std::optional<ns::URL> linkingUIURL_;
    std::shared_ptr<ui::ViewController> hosting_;
    std::function<void()> successBlock_;
    ErrorBlock errorBlock_;
    // When set, it replaces the screen's own dismissal in closeWindow.
    ErrorBlock dismissBlock_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

// Keeps a second copy of the screen's settings because they may arrive before the screen is known;
// root_ is found only in viewDidLoad.
class VoruzaAuthFolivoLinkingNavigationController : public ui::NavigationController, public VoruzaAuthLinkingShell {
public:
    static std::shared_ptr<VoruzaAuthFolivoLinkingNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaAuthFolivoLinkingNavigationController"; }

    void setSuccessBlock(std::function<void()> block) override { successBlock_ = std::move(block); }
    void setErrorBlock(ErrorBlock block) override { errorBlock_ = std::move(block); }
    void setDismissBlock(ErrorBlock block) override { dismissBlock_ = std::move(block); }
    // Unlike the other setters, which only store, this one also passes the value on to a screen
    // already found.
    void setHostingViewController(std::shared_ptr<ui::ViewController> controller) override;
    void setLinkingUIURL(std::optional<ns::URL> url) override { linkingUIURL_ = std::move(url); }
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override;
    // Null before viewDidLoad, and also when the first controller is not a linking screen.
    std::shared_ptr<VoruzaAuthFolivoLinkingViewController> rootViewController() const { return root_; }

    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaAuthFolivoLinkingNavigationController() = default;

private:
    std::shared_ptr<ui::ViewController> hosting_;
    std::optional<ns::URL> linkingUIURL_;
    std::function<void()> successBlock_;
    ErrorBlock errorBlock_;
    ErrorBlock dismissBlock_;
    std::shared_ptr<VoruzaAuthFolivoLinkingViewController> root_;
};
