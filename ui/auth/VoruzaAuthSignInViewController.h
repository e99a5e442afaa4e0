#pragma once

#include "model/auth/base/VoruzaUXAuthPresenter.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/system/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
} // namespace ui
class VoruzaAuthIdentityManagementClient;
class VoruzaCommonErrorViewController;
class VoruzaUXAuthManager;

// The sign-in screen: the identity provider's pages in a web view, every navigation watched. A completion
// address hands its code or device token to the identity client, but only when scheme, host, port and path
// are the attempt's redirect and its "state" is the attempt's.
class VoruzaAuthSignInViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    using SuccessBlock = VoruzaAuthSignInShell::SuccessBlock;
    using ErrorBlock = VoruzaAuthSignInShell::ErrorBlock;

    static std::shared_ptr<VoruzaAuthSignInViewController> create();
    ~VoruzaAuthSignInViewController() override;
    const char* className() const override { return "VoruzaAuthSignInViewController"; }

    bool shouldHideNavigationBar() const { return shouldHideNavigationBar_; }
    void setShouldHideNavigationBar(bool value);
    bool shouldHideNavigationBarCloseButton() const { return shouldHideNavigationBarCloseButton_; }
    void setShouldHideNavigationBarCloseButton(bool value);
    const std::shared_ptr<ui::ViewController>& hostingViewController() const { return hosting_; }
    void setHostingViewController(std::shared_ptr<ui::ViewController> value) { hosting_ = std::move(value); }
    const std::shared_ptr<VoruzaUXAuthManager>& manager() const { return manager_; }
    void setManager(std::shared_ptr<VoruzaUXAuthManager> value) { manager_ = std::move(value); }
    bool defaultToSignUp() const { return defaultToSignUp_; }
    void setDefaultToSignUp(bool value) { defaultToSignUp_ = value; }
    bool hideSignUpOnSignIn() const { return hideSignUpOnSignIn_; }
    void setHideSignUpOnSignIn(bool value) { hideSignUpOnSignIn_ = value; }
    bool showSignInOnSignUp() const { return showSignInOnSignUp_; }
    void setShowSignInOnSignUp(bool value) { showSignInOnSignUp_ = value; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }
    void setDismissBlock(ErrorBlock block) { dismissBlock_ = std::move(block); }
    bool willSignIn() const { return willSignIn_; }

    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<ui::ActivityIndicatorView> progressSpinner() const { return spinner_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_.lock(); }
    const std::shared_ptr<ui::BarButtonItem>& navigationBarCloseButton() const { return closeButton_; }
    // The identity client the codes go to: the manager's, else the process's.
    std::shared_ptr<VoruzaAuthIdentityManagementClient> identityClient() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void loadURL();
    void closeWindow();
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion);
    void showErrorViewWithMessage(const std::string& message, bool hideButton);
    void hideErrorView();
    void displayError();
    void showError(const ns::ErrorPtr& error);
    void wentOnline();
    void wentOffline();
    void retryAuth();
    void handleExternalLinkClick(const std::string& address, const ns::TextRange& targetURLRange);
    static ns::TextRange matchString(const std::string& text, const std::string& pattern, unsigned options = 0);
    bool unhandledScheme(const ns::URLRequest& request);

    // ui::WebViewDelegate
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ns::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const ns::ErrorPtr& error) override;

    // The settings the rules read: the external-link pattern and the maker's three fixed hosts.
    static std::string externalLinkPattern();
    static std::vector<std::string> fixedHosts();

protected:
    friend class ui::ViewController;
    VoruzaAuthSignInViewController() = default;

private:
    std::weak_ptr<VoruzaAuthSignInViewController> weakSelf();
    std::optional<ns::URL> redirectURL() const;
    bool isAttemptRedirect(const ns::URL& url) const;
    void openInBrowser(const std::string& address);
    // No browser could be started for the attempt's page: the spinner stops and an alert offers the address.
    // Copied, the attempt waits for a browser the person starts; otherwise the screen closes.
    void browserNotStarted(const std::string& address);
    // The grant's failure: a service that did not answer is said in an alert first.
    ErrorBlock grantErrorBlock();
    void stopObserving();

    bool shouldHideNavigationBar_ = false;
    bool shouldHideNavigationBarCloseButton_ = false;
    std::shared_ptr<ui::ViewController> hosting_;
    std::shared_ptr<VoruzaUXAuthManager> manager_;
    bool defaultToSignUp_ = false;
    bool hideSignUpOnSignIn_ = false;
    bool showSignInOnSignUp_ = false;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    ErrorBlock dismissBlock_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::weak_ptr<VoruzaCommonErrorViewController> errorView_;
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewHeld_;
    bool willSignIn_ = false;
    std::shared_ptr<ui::BarButtonItem> closeButton_;
    bool observing_ = false;
};

// The sign-in shell: a navigation controller whose first screen is the sign-in screen.
class VoruzaAuthSignInNavigationController : public ui::NavigationController, public VoruzaAuthSignInShell {
public:
    static std::shared_ptr<VoruzaAuthSignInNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaAuthSignInNavigationController"; }

    void setManager(std::shared_ptr<VoruzaUXAuthManager> manager) override;
    void setDefaultToSignUp(bool value) override;
    void setHideSignUpOnSignIn(bool value) override;
    void setShowSignInOnSignUp(bool value) override;
    void setShouldHideNavigationBar(bool value) override;
    void setShouldHideNavigationBarCloseButton(bool value) override;
    void setSuccessBlock(SuccessBlock block) override { successBlock_ = std::move(block); }
    void setErrorBlock(ErrorBlock block) override { errorBlock_ = std::move(block); }
    void setDismissBlock(ErrorBlock block) override { dismissBlock_ = std::move(block); }
    void setHostingViewController(std::shared_ptr<ui::ViewController> controller) override;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override;

    bool defaultToSignUp() const { return defaultToSignUp_; }
    std::shared_ptr<VoruzaAuthSignInViewController> rootViewController() const { return root_; }
    std::shared_ptr<VoruzaAuthSignInViewController> signInController() const { return signIn_.lock(); }
    const std::shared_ptr<ui::ViewController>& hostingViewController() const { return hosting_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;

protected:
    friend class ui::ViewController;
    VoruzaAuthSignInNavigationController() = default;

private:
    bool defaultToSignUp_ = false;
    std::shared_ptr<ui::ViewController> hosting_;
    std::shared_ptr<VoruzaUXAuthManager> manager_;
    bool hideSignUpOnSignIn_ = false;
    bool showSignInOnSignUp_ = false;
    bool shouldHideNavigationBar_ = false;
    bool shouldHideNavigationBarCloseButton_ = false;
    std::shared_ptr<VoruzaAuthSignInViewController> root_;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    ErrorBlock dismissBlock_;
    std::weak_ptr<VoruzaAuthSignInViewController> signIn_;
};
