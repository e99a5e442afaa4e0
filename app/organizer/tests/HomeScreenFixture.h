#pragma once

#include "app/organizer/OrganizerView.h"

#include "app/organizer/OrganizerToolsView.h"
#include "imagepanel/MYRPopupMenu.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/testing/PageStoreTest.h"
#include "device/kit/VoruzaDevice.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/testing/ViewTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace home_testing {

// The drawing area the page zooms onto, as the root view controller gives it.
class ContainerHost : public DrawingScreenHost {
public:
    std::shared_ptr<PellocContainerView> pellocContainerView() const override { return container; }
    void showProgressIndicator() override {}
    void hideProgressIndicator() override {}
    std::shared_ptr<PellocContainerView> container;
};

// The home screen in a 1024 x 768 window over a real store, signed in, the root view a recording one whose
// organizer is the home screen and whose presenter is the window's root controller.
class HomeScreenTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // A model with the application state, over the test's store.
        ns::ErrorPtr error;
        model = Model::createWithStoragePath((dir / "models").string(), 1, "c", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model && model->appData());
        model->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(model);
        model->setPageRenditions(PageRenditionManager::create());
        // The add-project tooltip would take the touches; its own tests bring it back.
        model->appData()->appState()->setHasSeenNewProjectTooltip(true);
        account = TWKAccountModel::create();
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        TWKAccountModel::setInstance(account);
        window = ui::Window::create({0, 0, 1024, 768});
        host->presenting = ui::ViewController::create();
        window->setRootViewController(host->presenting);
        window->makeKeyAndVisible();
        RootViewHost::setCurrent(host);
        drawing->container = PellocContainerView::initWithFrame({0, 0, 1024, 768});
        DrawingScreenHost::setCurrent(drawing);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void TearDown() override
    {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        if (auto tip = OrganizerToolsView::toolTipMenu())
            tip->dismissMenuAnimated(false);
        // Presentations and animations end before the views go.
        if (host->presenting->presentedViewController())
            host->presenting->dismissViewControllerAnimated(false);
        app.advance(1);
        touches.reset();
        if (organizer)
            organizer->removeFromSuperview();
        host->organizer.reset();
        organizer = nullptr;
        window = nullptr;
        RootViewHost::setCurrent({});
        DrawingScreenHost::setCurrent({});
        drawing->container = nullptr;
        TWKAccountModel::setInstance(nullptr);
        // The drawing area's pen kit, made on first use, goes before the run loop does.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        PageStoreTest::TearDown();
    }
    // Made once the store holds what the test starts with.
    void showHome()
    {
        organizer = OrganizerView::initWithFrame({0, 0, 1024, 768});
        window->addSubview(organizer);
        window->addSubview(drawing->container);
        drawing->container->setHidden(true);
        host->organizer = organizer;
        organizer->projectsLoaded();
        window->layoutIfNeeded();
    }
    // A saved project with that many pages, at the front of the store.
    std::shared_ptr<TWKProjectAsset> projectWithPages(const std::string& name, int pages)
    {
        auto project = newProject(name);
        for (int i = 1; i < pages; ++i)
            project->addDocument();
        return project;
    }
    std::shared_ptr<AppState> state() const { return model->appData()->appState(); }
    // The screen as the host shows it: the window and any alert or popover over it.
    void png(const std::string& name) const
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::testing::screenPicture(1), (std::filesystem::path(dir) / (name + ".png")).string(),
                               cg::ImageType::PNG);
    }

    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ContainerHost> drawing = std::make_shared<ContainerHost>();
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OrganizerView> organizer;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

} // namespace home_testing
