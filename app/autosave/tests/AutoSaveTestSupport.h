#pragma once

#include "app/autosave/AutoSaveManager.h"
#include "app/autosave/PageAutoSaveMonitor.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRenditionManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PenShading.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace autosave_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The system interpreter: a version-manager shim in front of it costs seconds a call.
inline std::string python3()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// A pen stroke of constant width from (x0, y0) to (x1, y1), in artwork points.
inline shapes::Figure penLine(float x0, float y0, float x1, float y1, float width = 12)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, width, shapes::PenShading(0), shapes::BlendModeNormal::get()));
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps;
        const geom::Vector<2, float> p{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        const geom::Vector<3, float> attrs{width, 1, std::hypot(x1 - x0, y1 - y0) * t};
        if (i == 0) {
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(attrs, 3, 1);
        } else {
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(attrs);
        }
    }
    return figure;
}

// A fresh store with one project of one page, installed in a model of its own, on the manual clock.
class PageStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { static artwork::ZintelPellocLibraryInitializer media(true); }

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("pelloc-page-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::FileManager::setRootsForTesting((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        ASSERT_FALSE(error) << error->description();
        model = Model::createWithStoragePath((dir / "model").string(), 1, "client", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model);
        model->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(model);
        project = TWKProjectAsset::createProjectWithName("Trip", context->rootCollection(), &error);
        ASSERT_TRUE(project) << (error ? error->description() : "");
        page = project->addDocument();
        page->setName(std::string("Pelloc"));
        ASSERT_FALSE(project->save());
        model->setProject(TWKProjectAssetHandle(project));
    }

    void TearDown() override
    {
        if (auto manager = AutoSaveManager::instance())
            manager->monitor()->stopMonitoring();
        AutoSaveManager::setInstance(nullptr);
        Model::setInstance(nullptr);
        model = nullptr;
        page = nullptr;
        project = nullptr;
        context = nullptr;
        ns::FileManager::setRootsForTesting("");
        ns::Bundle::setMainBundlePath("");
        fs::remove_all(dir);
    }

    // Loaded contents of the page with an empty artwork of the application's layers.
    std::shared_ptr<PageContents> openContents()
    {
        auto contents = PageContents::initWithPage(page, model->pageRenditions());
        auto art = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        art->setChanged(false);
        contents->setArtwork(std::move(art));
        contents->setStatus(PageContents::Loaded);
        return contents;
    }

    static artwork::Layer& drawingLayer(artwork::Artwork& artwork)
    {
        return static_cast<artwork::Layer&>(artwork.layers().childAt(1));
    }

    static void draw(artwork::Artwork& artwork, const shapes::Figure& figure)
    {
        auto& layer = drawingLayer(artwork);
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }

    std::string backups() const { return (fs::path(context->rootPath()) / "backups").string(); }
    bool backupExists() const
    {
        return fs::exists(fs::path(backups()) / "autosaved.svg") && fs::exists(fs::path(backups()) / "autosaved.plist");
    }
    static void runFor(ns::Clock::Duration duration) { ns::RunLoop::main().runFor(duration); }

    ns::testing::ManualClockScope clock;
    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<Model> model;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
};

} // namespace autosave_testing
