// A project of 200 pages with 5 components each. Saving it (pages written back, pending deletions swept,
// the manifest committed, the cache row saved) runs beside writing the same manifest bytes atomically, so
// the ratio is what the project and the composite add to the write. Merging a pulled branch with a
// current branch that changed every page runs beside copying the same 1,000 component files with the file
// manager.
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKBranchMerge.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 200;
constexpr int kComponentsPerPage = 5;

struct Bench {
    fs::path dir;
    std::shared_ptr<TWKAssetContext> context;
    std::shared_ptr<TWKProjectAsset> project;
    int files = 0;

    Bench()
    {
        dir = fs::temp_directory_path() / ("pelloc-bench-projects-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "AssetContext").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        project = TWKProjectAsset::createProjectWithName(std::string("Bench"), context->rootCollection(), &error);
        for (int p = 0; p < kPages; ++p) {
            auto page = project->addDocument();
            page->setName("Page " + std::to_string(p));
            page->metadata()->setObject(std::int64_t(p), "index");
            for (int c = 0; c < kComponentsPerPage; ++c)
                page->addComponentWithFile(file(std::string(256, char('a' + c))), "image/svg+xml",
                                           "part" + std::to_string(c) + ".svg");
        }
        project->save();
    }
    ~Bench()
    {
        project = nullptr;
        context = nullptr;
        ns::testing::FileRoots::use("");
        fs::remove_all(dir);
    }
    std::string file(const std::string& text)
    {
        auto path = (dir / ("in-" + std::to_string(++files) + ".svg")).string();
        std::ofstream(path) << text;
        return path;
    }
    std::string manifestPath() const { return context->projectsPath() + "/" + project->guid() + "/manifest"; }
};

Bench& bench()
{
    static Bench* b = new Bench;
    return *b;
}

void BM_SaveProject(benchmark::State& state)
{
    auto& b = bench();
    int round = 0;
    for (auto _ : state) {
        // A changed page name makes every save a real write.
        b.project->documentAtIndex(0)->setName("Page 0 " + std::to_string(++round));
        if (auto error = b.project->save())
            state.SkipWithError(error->description().c_str());
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_SaveProjectAtomicWritePeer(benchmark::State& state)
{
    auto& b = bench();
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(b.manifestPath());
    auto target = (b.dir / "peer-manifest").string();
    for (auto _ : state)
        if (!ns::FileManager::defaultManager()->writeData(*bytes, target, true))
            state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveProjectAtomicWritePeer)->Unit(benchmark::kMillisecond);

// Base and pulled are the pushed branch; the current branch has a new file for one component of every page,
// so every page is a local change whose components replace the pulled ones.
struct MergeInputs {
    std::shared_ptr<VoruzaDCXCompositeBranch> base;
    std::shared_ptr<VoruzaDCXCompositeBranch> current;
    std::vector<std::string> localFiles;
};

MergeInputs& mergeInputs()
{
    static MergeInputs* inputs = [] {
        auto& b = bench();
        auto* m = new MergeInputs;
        auto composite = b.project->getDCXComposite();
        composite->current()->setEtag(std::string("E-1"));
        for (auto& c : composite->current()->getAllComponents()) {
            c->dict()->setObject("unmodified", "state");
            c->dict()->setObject("1", "version");
            c->dict()->setObject("e-1", "etag");
        }
        m->base = composite->current()->mutableCopy();
        for (std::int64_t p = 0; p < b.project->documentCount(); ++p) {
            b.project->documentAtIndex(p)->addComponentWithFile(b.file("changed"), "image/svg+xml", "part0.svg");
        }
        m->current = composite->current();
        // The merge carries every component of a changed page over, so the peer copies them all.
        for (auto& c : m->current->getAllComponents())
            m->localFiles.push_back(*m->current->pathForComponent(*c, nullptr));
        return m;
    }();
    return *inputs;
}

void BM_MergeBranches(benchmark::State& state)
{
    auto& m = mergeInputs();
    for (auto _ : state) {
        state.PauseTiming();
        auto result = m.base->mutableCopy();
        state.ResumeTiming();
        if (auto error = twk::mergeBranches(m.current, result, m.base, "metadata"))
            state.SkipWithError(error->description().c_str());
    }
}
BENCHMARK(BM_MergeBranches)->Unit(benchmark::kMillisecond);

void BM_MergeBranchesFileCopyPeer(benchmark::State& state)
{
    auto& m = mergeInputs();
    auto fm = ns::FileManager::defaultManager();
    auto target = (bench().dir / "peer-copies").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        int i = 0;
        for (auto& file : m.localFiles)
            if (!fm->copyItemAtPath(file, target + "/" + std::to_string(i++) + ".svg"))
                state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_MergeBranchesFileCopyPeer)->Unit(benchmark::kMillisecond);

} // namespace
