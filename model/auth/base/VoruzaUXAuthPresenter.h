#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}
class VoruzaUXAuthManager;

// The sign-in shell's members that the authentication manager sets before it presents the shell.
class VoruzaAuthSignInShell {
public:
    using SuccessBlock =
        std::function<void(const std::optional<std::string>& voruzaID, const std::optional<std::string>& accessToken)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    virtual ~VoruzaAuthSignInShell() = default;
    virtual void setManager(std::shared_ptr<VoruzaUXAuthManager> manager) = 0;
    virtual void setDefaultToSignUp(bool value) = 0;
    virtual void setHideSignUpOnSignIn(bool value) = 0;
    virtual void setShowSignInOnSignUp(bool value) = 0;
    virtual void setShouldHideNavigationBar(bool value) = 0;
    virtual void setShouldHideNavigationBarCloseButton(bool value) = 0;
    virtual void setSuccessBlock(SuccessBlock block) = 0;
    virtual void setErrorBlock(ErrorBlock block) = 0;
    virtual void setDismissBlock(ErrorBlock block) = 0;
    virtual void setHostingViewController(std::shared_ptr<ui::ViewController> controller) = 0;
    // With a completion: runs it and dismisses nothing; without one: dismisses the shell at once.
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion) = 0;
};

// The account-linking shell's members.
class VoruzaAuthLinkingShell {
public:
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    virtual ~VoruzaAuthLinkingShell() = default;
    virtual void setSuccessBlock(std::function<void()> block) = 0;
    virtual void setErrorBlock(ErrorBlock block) = 0;
    virtual void setDismissBlock(ErrorBlock block) = 0;
    virtual void setHostingViewController(std::shared_ptr<ui::ViewController> controller) = 0;
    virtual void setLinkingUIURL(std::optional<ns::URL> url) = 0;
    // As the sign-in shell's.
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion) = 0;
};

inline constexpr const char VoruzaAuthSignInNavigationControllerIdentifier[] = "VoruzaAuthSignInNavigationController";
inline constexpr const char VoruzaAuthFolivoLinkingNavigationControllerIdentifier[] =
    "VoruzaAuthFolivoLinkingNavigationController";

// The auth storyboards ("Auth_iPad", "Auth_iPhone") as the manager reaches them: a new controller of a scene
// by identifier. The sign-in scene's controller is a VoruzaAuthSignInShell, the linking scene's a
// VoruzaAuthLinkingShell. The interface installs the real one at start-up.
class VoruzaUXAuthPresenter {
public:
    virtual ~VoruzaUXAuthPresenter() = default;
    // None for a scene the storyboard does not have.
    virtual std::shared_ptr<ui::ViewController>
    instantiateViewControllerWithIdentifier(const std::string& storyboard, const std::string& identifier) = 0;

    // The installed storyboards, or none.
    static std::shared_ptr<VoruzaUXAuthPresenter> sharedPresenter();
    static void setSharedPresenter(std::shared_ptr<VoruzaUXAuthPresenter> presenter);
};
