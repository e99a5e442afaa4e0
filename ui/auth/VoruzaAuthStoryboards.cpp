#include "ui/auth/VoruzaAuthStoryboards.h"

#include "model/auth/ims/VoruzaAuthBundleManager.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/auth/VoruzaAuthFolivoLinkingViewController.h"
#include "ui/auth/VoruzaAuthSignInViewController.h"
#include "ui/auth/VoruzaCommonAccountViewController.h"

void VoruzaAuthStoryboards::install()
{
    // Registered again when called again: tests move the main bundle, and the auth bundle with it.
    {
        for (const char* name : {"Auth_iPad", "Auth_iPhone"}) {
            auto storyboard = ui::Storyboard::registerStoryboard(name, VoruzaAuthBundleManager::getFrameworkBundle());
            storyboard->addScene(VoruzaAuthSignInNavigationControllerIdentifier, [](ui::Storyboard&) {
                return VoruzaAuthSignInNavigationController::createWithRootViewController(
                    VoruzaAuthSignInViewController::create());
            });
            storyboard->addScene(VoruzaAuthFolivoLinkingNavigationControllerIdentifier, [](ui::Storyboard&) {
                return VoruzaAuthFolivoLinkingNavigationController::createWithRootViewController(
                    VoruzaAuthFolivoLinkingViewController::create());
            });
        }
        VoruzaCommonErrorViewController::registerScene();
        VoruzaCommonAccountViewController::registerScene();
    }
    VoruzaUXAuthPresenter::setSharedPresenter(std::make_shared<VoruzaAuthStoryboards>());
}

std::shared_ptr<ui::ViewController>
VoruzaAuthStoryboards::instantiateViewControllerWithIdentifier(const std::string& storyboard,
                                                               const std::string& identifier)
{
    try {
        return ui::Storyboard::storyboardWithName(storyboard, VoruzaAuthBundleManager::getFrameworkBundle())
            ->instantiateViewControllerWithIdentifier(identifier);
    } catch (const ns::InvalidArgumentException& e) {
        // The manager shows nothing for a scene it cannot make, and says so.
        ns::logWarning(std::string("no auth scene: ") + e.what());
        return nullptr;
    }
}
