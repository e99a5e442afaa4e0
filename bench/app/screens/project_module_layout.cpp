// The project viewer's layout of the 50-module project, from its fetched reply to projectDidFinishLayout: pages
// answer at once through scripted web pages and the images come from the download cache's memory store (one
// layout beforehand fetched them). Against it, the same 50 views made and framed directly into a container, the
// images loaded from the same store. Compare the medians.
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ScriptedWebPages.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioProjects.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using Pages = ui::testing::ScriptedWebPages;

class Finished : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    int layouts = 0;
    void projectDidFinishLayout(const std::shared_ptr<VoruzaPublishProject>&) override { ++layouts; }
};

// The loopback network, the scripted pages, a pad window and the fetched project, for one benchmark's run.
struct Setting {
    Setting() : folder(std::filesystem::temp_directory_path() / ("pelloc-bench-modules-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        ns::testing::FileRoots::use(folder.string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        pages = Pages::install();
        pages->addPage({"", Pages::Ending::Finish, 0, {{"document.body.scrollHeight", "120"}}});
        pages->addPage({"viewport", Pages::Ending::Finish, 0, {{"document.body.scrollHeight", "300"}}});
        window = ui::Window::create({0, 0, 768, 1024});
        window->makeKeyAndVisible();
        VoruzaPublishProject::projectHTMLWithId(
            ns::Value(publish_testing::kModulesProjectId), VoruzaPublishProject::CreativeIndex::No,
            [this](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                project = response ? response->result.modelAs<VoruzaPublishProject>() : nullptr;
                fetched = true;
            });
        (void)ns::testing::runMainUntil([&] { return fetched; }, std::chrono::seconds(30));
    }
    ~Setting()
    {
        window->setRootViewController(nullptr);
        Pages::uninstall();
        ns::testing::settleURLConnections();
        ns::testing::ConfigurationFile::use("");
        ns::testing::FileRoots::use("");
        std::filesystem::remove_all(folder);
    }
    bool loaded(const std::vector<std::shared_ptr<GXZoomableImageView>>& images) const
    {
        return ns::testing::runMainUntil(
            [&] {
                for (const auto& image : images)
                    if (!image->isLoaded())
                        return false;
                return true;
            },
            std::chrono::seconds(30));
    }
    // The viewer, held from fetching, on the window with the project it was given.
    std::shared_ptr<VoruzaPublishProjectDisplayViewController> screenWith(const std::shared_ptr<Finished>& delegate)
    {
        auto screen = VoruzaPublishProjectDisplayViewController::createWithProjectId(
            ns::Value(publish_testing::kModulesProjectId));
        screen->setCustomizationDelegate(delegate);
        screen->startSetupDelay();
        screen->view()->setFrame(window->bounds());
        window->setRootViewController(screen);
        screen->setProject(project);
        return screen;
    }
    // Lays the project out; answers once it has finished.
    static bool layOut(VoruzaPublishProjectDisplayViewController& screen, const Finished& finished)
    {
        screen.rebuildProjectView();
        return ns::testing::runMainUntil([&] { return finished.layouts > 0; }, std::chrono::seconds(30));
    }

    std::filesystem::path folder;
    ui::testing::ApplicationScope scope;
    publish_testing::PortfolioServer server;
    std::shared_ptr<Pages> pages;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaPublishProject> project;
    bool fetched = false;
};

void BM_ProjectModuleLayout(benchmark::State& state)
{
    Setting setting;
    if (!setting.project) {
        state.SkipWithError("the project did not arrive");
        return;
    }
    {
        // Once beforehand, so every image is in the memory store.
        auto first = std::make_shared<Finished>();
        auto screen = setting.screenWith(first);
        (void)Setting::layOut(*screen, *first);
        (void)setting.loaded(screen->projectImagesArray());
    }
    for (auto _ : state) {
        // The screen is there when the reply comes: only the layout is timed.
        state.PauseTiming();
        auto finished = std::make_shared<Finished>();
        auto screen = setting.screenWith(finished);
        state.ResumeTiming();
        if (!Setting::layOut(*screen, *finished) || finished->layouts != 1 ||
            !setting.loaded(screen->projectImagesArray()))
            state.SkipWithError("the layout did not finish");
    }
}
BENCHMARK(BM_ProjectModuleLayout)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same views framed directly; with the argument 1 each image also takes the tap that opens it, as the bench's
// first peer made them (the viewer without a zoom delegate makes none, so 0 is the peer that makes the same views).
void BM_SameViewsFramedDirectly(benchmark::State& state)
{
    const GXImageZoom zoom = state.range(0) != 0 ? GXImageZoom::OnTap : GXImageZoom::None;
    Setting setting;
    if (!setting.project) {
        state.SkipWithError("the project did not arrive");
        return;
    }
    const auto metrics = VoruzaPublishProjectMetricsForWidth(768, VoruzaPublishLayoutIdiom::Pad);
    const auto build = [&] {
        auto container = ui::View::create({0, 0, 768, 100});
        setting.window->addSubview(container);
        std::vector<std::shared_ptr<GXZoomableImageView>> images;
        double top = 0;
        for (std::size_t i = 0; i < setting.project->modules->count(); ++i) {
            const auto& module = setting.project->modules->objectAtIndex(i);
            if (auto place = VoruzaPublishImageModulePlaceFor(module, metrics, top, VoruzaPublishLayoutIdiom::Pad)) {
                auto image = GXZoomableImageView::create(place->frame, zoom);
                image->setUrlPath(place->url);
                container->addSubview(image);
                images.push_back(image);
                top = place->frame.maxY() + 16;
                if (!place->caption)
                    continue;
            }
            auto web = ui::WebView::create({metrics.hMargin, top, 638, 120});
            container->addSubview(web);
            top += 136;
        }
        container->setFrame({0, 0, 768, top});
        return std::make_pair(container, images);
    };
    (void)setting.loaded(build().second);
    for (auto _ : state) {
        auto [container, images] = build();
        if (!setting.loaded(images))
            state.SkipWithError("the images did not load");
        container->removeFromSuperview();
    }
}
BENCHMARK(BM_SameViewsFramedDirectly)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
