#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/VoruzaTransferSlots.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/testing/RecordingOneUpViewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace filebrowsertest {

// A flat PNG of a size and colour, as a stored picture or a rendition.
inline std::string flatPng(int width, int height, cg::Color colour)
{
    auto context = cg::BitmapContext::create(std::max(1, width), std::max(1, height));
    context->setFillColor(colour);
    context->fillRect({0, 0, double(width), double(height)});
    const auto png = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(png.begin(), png.end());
}

// Every file asked for holds the request of its latest ask. An ask looks in the rendition cache first, on the
// cache's own queue, and the request it replaces stays in the file's slot, cancelled, until that request's end comes
// back: a test judging an ask waits for a live request, not for any request.
inline bool everyAskHoldsALiveRequest(const std::map<std::string, std::shared_ptr<VoruzaAssetFile>>& asked)
{
    for (const auto& [guid, file] : asked)
        if (const auto request = file->renditionRequest(); !request || VoruzaTransferSlots::isCancelled(request))
            return false;
    return true;
}

// The asset browser in a window over the fixture's scripted store with the real grid and list: 24 pictures (one
// a video, one a PSD) with long accented and non-Latin names, and three folders on one page. Renditions are
// drawn in each file's hue at the longest side asked.
class FileBrowserTest : public assetstest::CloudAssetsTest {
protected:
    // Files and folders fit the first page of 30.
    static constexpr int kFiles = 24;
    FileBrowserTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaAssetBrowserContainerViewController::registerScenes();
        // The viewer as the browser configures it; the window script opens the real one.
        VoruzaUXCommon::registerCommonScene(VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier,
                                            [] { return std::make_shared<voruza::testing::RecordingOneUpViewer>(); });
        storage.setListingPageSize(30);
        // The service's connection check, which a test turning the clock for seconds meets.
        storage.route("GET", "/",
                      [](const voruza::testing::RecordedRequest&) { return voruza::testing::StorageAnswer{}; });
        storage.serveStoredRenditions([](const std::string& stored, std::uint64_t longest, const std::string&) {
            const int side = int(longest ? longest : 100);
            return flatPng(side, side * 3 / 4, cg::Color{stored.size() % 7 / 7.0, 0.3, 0.6, 1});
        });
        for (const char* folder : {"Empty", "Ελληνικά", "Shared"})
            storage.storeDirectory("/files/" + ns::percentEncode(folder, ns::URLAllowed::PathSegment));
        for (int i = 0; i < kFiles; ++i) {
            char modified[96];
            std::snprintf(modified, sizeof modified,
                          R"({"modified": "2015-%02d-03T12:00:00Z", "renderable": true, "width": 400, "height": 300})",
                          1 + i / 10);
            const std::string name = i % 3 == 0 ? "Ελληνικό τοπίο με πολύ μεγάλο όνομα " + std::to_string(i)
                                     : i % 3 == 1 ? "日本の写真 " + std::to_string(i)
                                                  : "A rather long picture name " + std::to_string(i);
            const bool video = i == 4, psd = i == 5;
            const std::string file = name + (video ? ".mov" : psd ? ".psd" : ".png");
            const char* type = video ? "video/quicktime" : psd ? "image/vnd.adobe.photoshop" : kVoruzaMimeTypePNG;
            storage.storeFile("/files/" + ns::percentEncode(file, ns::URLAllowed::PathSegment),
                              flatPng(40 + i, 30, cg::Color{i / 24.0, 0.3, 0.6, 1}), type, modified);
        }
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(true);
    }
    ~FileBrowserTest() override
    {
        VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(false);
        // A viewer still open asks for its file: its answers land before the next test's browser asks.
        storage.releaseHeld();
        if (navigation)
            navigation->popToRootViewControllerAnimated(false);
        app.advance(1);
        EXPECT_TRUE(settle([&] { return storage.waitUntilQuiet(std::chrono::milliseconds(50)); }));
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // The browser presented in the layout asked for (1 list, 2 grid), its root folder's first page (of that many
    // items) shown.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> present(long layout,
                                                                    std::size_t firstPage = std::min(30, kFiles + 3))
    {
        VoruzaCommonLearnedSettings::setLastVisualLayout(layout);
        navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
            VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaUXAssetBrowserImpl::kNavigationControllerScene));
        EXPECT_TRUE(navigation);
        navigation->setDataSourceFilter(filter);
        navigation->setCloud(cloud);
        navigation->setHostingViewController(root);
        navigation->setSuccessBlock([](const std::vector<std::shared_ptr<VoruzaSelection>>&) {});
        navigation->setDismissBlock([this] { root->dismissViewControllerAnimated(true); });
        root->presentViewController(navigation, false);
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            auto files = rootFiles();
            return files && files->dataSource() && files->dataSource()->count() >= firstPage;
        }));
        app.advance(0.5);
        return navigation;
    }
    std::shared_ptr<VoruzaFileBrowserContainerViewController> rootFiles() const
    {
        auto container =
            std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(navigation->viewControllers().front());
        if (!container || !container->assetBrowserComponents().count(VoruzaAssetDataSourceFiles))
            return nullptr;
        return std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
            container->assetBrowserComponents().at(VoruzaAssetDataSourceFiles));
    }
    // The window as the compositor draws it, into the test pictures' folder when one is named.
    void picture(const std::string& name) const
    {
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 2), name);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
    std::shared_ptr<VoruzaAssetDataSourceFilter> filter =
        std::make_shared<VoruzaAssetDataSourceFilter>(VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles}, 1);
};

} // namespace filebrowsertest
