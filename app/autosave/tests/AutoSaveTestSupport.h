/*
 * Gives the autosave tests a real store, a model and a page to draw on. SetUp installs the model
 * whose asset context decides the backup folder; a test then opens contents, registers them with a
 * manager and calls draw, which changes the artwork the monitor listens to. Time passes through
 * runFor, and TearDown stops the monitor before the store is taken down.
 */
#pragma once

#include "app/autosave/AutoSaveManager.h"
#include "app/autosave/PageAutoSaveMonitor.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/testing/PageStoreTest.h"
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
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

namespace autosave_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using ns::testing::python3;
using ns::testing::run;

// A pen stroke of constant width from (x0, y0) to (x1, y1), in artwork points.
inline shapes::Figure penLine(float x0, float y0, float x1, float y1, float width = 12)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, width, shapes::PenShading(0), shapes::BlendModeNormal::get()));
    // Eight steps give nine points. For penLine(0, 0, 80, 0) they lie at x = 0, 10, 20 and so on
    // to 80, and the third attribute, the length so far, takes the same values.
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps;
        const geom::Vector<2, float> p{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        const geom::Vector<3, float> attrs{width, 1, std::hypot(x1 - x0, y1 - y0) * t};
        // Path and data are moved and extended together, so each point has its own set of
        // attributes.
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

// The page store with one project of one page, the current project of a model made as the launch makes it.
class PageStoreTest : public pagetest::PageStoreTest {
protected:
    // The static local makes the initializer once per process, although this function runs for
    // each suite that uses the fixture.
    static void SetUpTestSuite() { static artwork::ZintelPellocLibraryInitializer media(true); }

    void SetUp() override
    {
        pagetest::PageStoreTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked for here before its members are used.
        if (HasFatalFailure())
            return;
        // A model as the launch makes it, with its app data, in place of the bare one.
        ns::ErrorPtr error;
        model = Model::createWithStoragePath((dir / "model").string(), 1, "client", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model);
        // AutoSaveManager::backUpPath starts from this context; without it the path is empty and
        // registerPage does nothing.
        model->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(model);
        project = TWKProjectAsset::createProjectWithName("Trip", context->rootCollection(), &error);
        ASSERT_TRUE(project) << (error ? error->description() : "");
        page = project->addDocument();
        page->setName(std::string("Pelloc"));
        // save() is expected to give back nothing; a result that tests true counts as an error.
        ASSERT_FALSE(project->save());
        model->setProject(TWKProjectAssetHandle(project));
    }

    void TearDown() override
    {
        // Stopping waits for a running writer, deletes the backup and detaches the listener while
        // the page and the store still exist. Only then are the manager and the assets let go.
        if (auto manager = AutoSaveManager::instance())
            manager->monitor()->stopMonitoring();
        AutoSaveManager::setInstance(nullptr);
        page = nullptr;
        project = nullptr;
        pagetest::PageStoreTest::TearDown();
    }

    // Loaded contents of the page with an empty artwork of the application's layers.
    std::shared_ptr<PageContents> openContents()
    {
        auto contents = PageContents::initWithPage(page, model->pageRenditions());
        auto art = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        art->setChanged(false);
        contents->setArtwork(std::move(art));
        contents->setStatus(PageContents::Status::Loaded);
        return contents;
    }

    static artwork::Layer& drawingLayer(artwork::Artwork& artwork)
    {
        // The cast is not checked: it relies on the configuration putting a drawing layer at index
        // 1.
        return static_cast<artwork::Layer&>(artwork.layers().childAt(1));
    }

    static void draw(artwork::Artwork& artwork, const shapes::Figure& figure)
    {
        // The graphic is made in the layer's own collective and gets its figure before it is
        // added. On a monitored artwork the change starts the backup delay.
        auto& layer = drawingLayer(artwork);
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }

    // Worked out from the context and not through the manager, so a test can compare the two.
    std::string backups() const { return (fs::path(context->rootPath()) / "backups").string(); }
    // Both files are required, so half a backup counts as none.
    bool backupExists() const
    {
        return fs::exists(fs::path(backups()) / "autosaved.svg") && fs::exists(fs::path(backups()) / "autosaved.plist");
    }
    // The monitor's delay expires on the main run loop, so a test has to let time pass here for a
    // backup to start.
    static void runFor(ns::Clock::Duration duration) { ns::RunLoop::main().runFor(duration); }

    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
};

} // namespace autosave_testing
