#pragma once
// What the home screen's benches share beside full_surface_blit.h's GL surface: a scratch folder holding the
// run's file roots, a project store behind the model, and frames timed and reported as the median against the
// blit.
#include "app/model/Model.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace organizer_bench {

// A fresh folder under the temporary directory, named for the bench and the process, gone afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The process's file roots inside the scratch folder and errors shown nowhere, for as long as it lives.
class QuietFileRoots {
public:
    explicit QuietFileRoots(const ScratchFolder& folder)
    {
        ns::testing::FileRoots::use((folder.path() / "roots").string());
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
    }
    ~QuietFileRoots()
    {
        TWKErrorPresenter::setInstance(nullptr);
        ns::testing::FileRoots::use("");
    }
    QuietFileRoots(const QuietFileRoots&) = delete;
    QuietFileRoots& operator=(const QuietFileRoots&) = delete;
};

// A project store in the scratch folder behind the model instance, whose renditions are kept in memory.
class ProjectStore {
public:
    explicit ProjectStore(const ScratchFolder& folder)
        : context_(TWKAssetContext::createContextAtPath((folder.path() / "store").string(), "user", 1, nullptr,
                                                        "client", "application/vnd.voruza.pelloc.project+dcx",
                                                        "metadata", "voruzapelloc", "pelloc", {}, &error_)),
          model_(std::make_shared<Model>())
    {
        model_->setAssetContext(TWKAssetContextHandle(context_));
        model_->setPageRenditions(PageRenditionManager::create());
        Model::setInstance(model_);
    }
    ~ProjectStore() { Model::setInstance(nullptr); }
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    Model& model() { return *model_; }

    // A project named "Bench" of the given number of pages in the store's root collection.
    std::shared_ptr<TWKProjectAsset> addProject(int pages)
    {
        auto project = TWKProjectAsset::createProjectWithName("Bench", context_->rootCollection(), &error_);
        while (project->documentCount() < pages)
            project->addDocument();
        return project;
    }

    // Page `index`'s picture cached at the given view widths, as the cells will ask for them.
    void cacheRendition(const std::shared_ptr<TWKProjectAsset>& project, std::int64_t index, cg::Image picture,
                        std::initializer_list<double> viewWidths)
    {
        auto rendition = model_->pageRenditions()->getRendition(project->documentAtIndex(index));
        rendition->setImage(std::make_shared<const cg::Image>(std::move(picture)));
        for (double width : viewWidths)
            benchmark::DoNotOptimize(rendition->getImageForViewWidth(width));
    }

    // `projects` projects of `pages` pages each, every page's picture cached at the list's and the grid's cell
    // widths; the last one is focused.
    void addFocusedProjectsWithCachedPages(int projects, int pages);

private:
    ns::ErrorPtr error_;
    std::shared_ptr<TWKAssetContext> context_;
    std::shared_ptr<Model> model_;
};

// A window-sized opaque page picture in two shades of `shade` and the given blue.
inline cg::Image pagePicture(std::uint8_t shade, std::uint8_t blue)
{
    auto image = cg::Image::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < 1024 * 768; ++i) {
        p[4 * i] = shade;
        p[4 * i + 1] = std::uint8_t(255 - shade);
        p[4 * i + 2] = blue;
        p[4 * i + 3] = 255;
    }
    return image;
}

inline void ProjectStore::addFocusedProjectsWithCachedPages(int projects, int pages)
{
    std::shared_ptr<TWKProjectAsset> focused;
    for (int p = 0; p < projects; ++p) {
        auto project = addProject(pages);
        for (std::int64_t i = 0; i < project->documentCount(); ++i)
            cacheRendition(project, i, pagePicture(std::uint8_t(40 * p + i), 180), {666.0, 333.0, 221.0, 55.0});
        focused = project;
    }
    model().setProject(TWKProjectAssetHandle(focused));
}

// One 60 Hz frame: the run loop's clock passes it, the window lays out and is composited at scale 2.
inline void compositeFrame(ui::testing::ApplicationScope& scope, ui::Window& window)
{
    scope.advance(1.0 / 60);
    window.layoutIfNeeded();
    auto picture = ca::Compositor::renderImage(*window.layer(), 2);
    benchmark::DoNotOptimize(picture);
}

// Each frame's wall time; reported as the median frame, the blit's and their ratio.
class FrameTimes {
public:
    template <typename Frame> void time(Frame&& frame)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        frames_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    void report(benchmark::State& state, FullSurfaceBlit& blit)
    {
        std::sort(frames_.begin(), frames_.end());
        const double frame = frames_.empty() ? 0 : frames_[frames_.size() / 2];
        const double blitMs = blit.medianMilliseconds();
        state.counters["frame_ms"] = frame;
        state.counters["blit_ms"] = blitMs;
        state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
    }

private:
    std::vector<double> frames_;
};

} // namespace organizer_bench
