#pragma once

#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <memory>
#include <vector>

namespace voruza::testing {

// The browser's container scene as a test plays it: it keeps what the navigation controller hands it and
// answers the container calls with itself.
class ScriptedBrowserContainer : public ui::ViewController, public VoruzaAssetBrowserContainerViewControllerDelegate {
public:
    static constexpr const char* kScene = "VoruzaAssetBrowserContainerViewController";

    // Registers the scene in the browser's storyboards; every container it makes is kept in made().
    static void registerScene()
    {
        VoruzaUXAssetBrowserImpl::registerScene(kScene, [] {
            auto container = std::shared_ptr<ScriptedBrowserContainer>(new ScriptedBrowserContainer);
            made().push_back(container);
            return container;
        });
    }
    static std::vector<std::weak_ptr<ScriptedBrowserContainer>>& made()
    {
        static std::vector<std::weak_ptr<ScriptedBrowserContainer>> containers;
        return containers;
    }
    const char* className() const override { return "ScriptedBrowserContainer"; }

    std::shared_ptr<ui::ViewController> containerViewController() override { return asController(); }
    std::shared_ptr<ui::View> containerView() override { return view(); }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { clouds.push_back(std::move(cloud)); }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> value) override
    {
        navigation = std::move(value);
    }
    void startAnimatingLoadingSpinnerFor(const void* requester) override { spinnerRequests.push_back(requester); }
    void stopAnimatingLoadingSpinnerFor(const void* requester) override { std::erase(spinnerRequests, requester); }
    void viewWillAppear(bool animated) override
    {
        ui::ViewController::viewWillAppear(animated);
        appearances.push_back(animated);
    }

    // Every cloud given, in order.
    std::vector<std::shared_ptr<VoruzaCloud>> clouds;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation;
    std::vector<const void*> spinnerRequests;
    // Whether each appearance was animated, in order.
    std::vector<bool> appearances;

private:
    std::shared_ptr<ui::ViewController> asController()
    {
        return std::static_pointer_cast<ui::ViewController>(shared_from_this());
    }
};

} // namespace voruza::testing
