#pragma once

#include "model/auth/base/VoruzaUXAuthPresenter.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voruza::testing {

// A sign-in shell that keeps what the manager sets; a test calls its blocks as the screens would.
class SignInShellDouble : public ui::ViewController, public VoruzaAuthSignInShell {
public:
    static std::shared_ptr<SignInShellDouble> create();
    void setManager(std::shared_ptr<VoruzaUXAuthManager> value) override { manager = std::move(value); }
    void setDefaultToSignUp(bool value) override { defaultToSignUp = value; }
    void setHideSignUpOnSignIn(bool value) override { hideSignUpOnSignIn = value; }
    void setShowSignInOnSignUp(bool value) override { showSignInOnSignUp = value; }
    void setShouldHideNavigationBar(bool value) override { shouldHideNavigationBar = value; }
    void setShouldHideNavigationBarCloseButton(bool value) override { shouldHideNavigationBarCloseButton = value; }
    void setSuccessBlock(SuccessBlock block) override { successBlock = std::move(block); }
    void setErrorBlock(ErrorBlock block) override { errorBlock = std::move(block); }
    void setDismissBlock(ErrorBlock block) override { dismissBlock = std::move(block); }
    void setHostingViewController(std::shared_ptr<ui::ViewController> value) override
    {
        hostingViewController = std::move(value);
    }
    // As the real shell: a completion runs and nothing is dismissed.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override;

    std::shared_ptr<VoruzaUXAuthManager> manager;
    bool defaultToSignUp = false;
    bool hideSignUpOnSignIn = false;
    bool showSignInOnSignUp = false;
    bool shouldHideNavigationBar = false;
    bool shouldHideNavigationBarCloseButton = false;
    SuccessBlock successBlock;
    ErrorBlock errorBlock;
    ErrorBlock dismissBlock;
    std::shared_ptr<ui::ViewController> hostingViewController;

protected:
    SignInShellDouble() = default;
};

class LinkingShellDouble : public ui::ViewController, public VoruzaAuthLinkingShell {
public:
    static std::shared_ptr<LinkingShellDouble> create();
    void setSuccessBlock(std::function<void()> block) override { successBlock = std::move(block); }
    void setErrorBlock(ErrorBlock block) override { errorBlock = std::move(block); }
    void setDismissBlock(ErrorBlock block) override { dismissBlock = std::move(block); }
    void setHostingViewController(std::shared_ptr<ui::ViewController> value) override
    {
        hostingViewController = std::move(value);
    }
    void setLinkingUIURL(std::optional<ns::URL> url) override { linkingUIURL = std::move(url); }
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override;

    std::function<void()> successBlock;
    ErrorBlock errorBlock;
    ErrorBlock dismissBlock;
    std::shared_ptr<ui::ViewController> hostingViewController;
    std::optional<ns::URL> linkingUIURL;

protected:
    LinkingShellDouble() = default;
};

// The auth storyboards with the two doubles as their scenes; it keeps every shell it made.
class VoruzaAuthScreensDouble : public VoruzaUXAuthPresenter {
public:
    std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& storyboard,
                                                                                const std::string& identifier) override;
    std::vector<std::string> storyboards;
    std::vector<std::shared_ptr<SignInShellDouble>> signInShells;
    std::vector<std::shared_ptr<LinkingShellDouble>> linkingShells;
};

} // namespace voruza::testing
