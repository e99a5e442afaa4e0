#include "model/auth/testing/VoruzaAuthScreensDouble.h"

namespace voruza::testing {

std::shared_ptr<SignInShellDouble> SignInShellDouble::create()
{
    return std::shared_ptr<SignInShellDouble>(new SignInShellDouble());
}

void SignInShellDouble::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    if (completion)
        completion();
    else
        ui::ViewController::dismissViewControllerAnimated(animated);
}

std::shared_ptr<LinkingShellDouble> LinkingShellDouble::create()
{
    return std::shared_ptr<LinkingShellDouble>(new LinkingShellDouble());
}

void LinkingShellDouble::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    if (completion)
        completion();
    else
        ui::ViewController::dismissViewControllerAnimated(animated);
}

std::shared_ptr<ui::ViewController>
VoruzaAuthScreensDouble::instantiateViewControllerWithIdentifier(const std::string& storyboard,
                                                                 const std::string& identifier)
{
    storyboards.push_back(storyboard);
    if (identifier == VoruzaAuthSignInNavigationControllerIdentifier) {
        signInShells.push_back(SignInShellDouble::create());
        return signInShells.back();
    }
    if (identifier == VoruzaAuthFolivoLinkingNavigationControllerIdentifier) {
        linkingShells.push_back(LinkingShellDouble::create());
        return linkingShells.back();
    }
    return nullptr;
}

} // namespace voruza::testing
