// A project of 200 pages with 5 components each. Saving it (pages written back, pending deletions swept,
// the manifest committed, the cache row saved) runs beside writing the same manifest bytes atomically, so
// the ratio is what the project and the composite add to the write. Merging a pulled branch with a
// current branch that changed every page, at 100, 1,000 and 10,000 components, runs beside a keyed merge of the
// same manifests: hash tables by id, copies of the chosen components and the recording of each chosen local
// component's file (its storage id, the touch and the size read back), as the merge records them.
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKBranchMerge.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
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

    explicit Bench(int pages = kPages)
    {
        dir = fs::temp_directory_path() /
              ("pelloc-bench-projects-" + std::to_string(::getpid()) + "-" + std::to_string(pages));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ns::testing::FileRoots::use((dir / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::ErrorPtr error;
        context = TWKAssetContext::createContextAtPath((dir / "AssetContext").string(), "user", 1, nullptr, "client",
                                                       "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                       "voruzapelloc", "pelloc", {}, &error);
        project = TWKProjectAsset::createProjectWithName(std::string("Bench"), context->rootCollection(), &error);
        for (int p = 0; p < pages; ++p) {
            auto page = project->addDocument();
            page->setName("Page " + std::to_string(p));
            page->metadata()->setObject(std::int64_t(p), "index");
            for (int c = 0; c < kComponentsPerPage; ++c)
                page->addComponentWithFile(file(std::string(256, char('a' + c))), "image/svg+xml",
                                           "part" + std::to_string(c) + ".svg");
        }
        if (project->save())
            std::abort();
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
// so every page is a local change whose components replace the pulled ones. 20, 200 and 2,000 pages of five
// components: 100, 1,000 and 10,000 components.
struct MergeInputs {
    std::shared_ptr<VoruzaDCXCompositeBranch> base;
    std::shared_ptr<VoruzaDCXCompositeBranch> current;
    // The same three manifests as plain trees, for the keyed merge, and the folder of the component files.
    ns::DictionaryPtr baseTree, currentTree, pulledTree;
    std::string componentsFolder;
};

MergeInputs& mergeInputs(int components)
{
    static std::map<int, MergeInputs*> made;
    auto& inputs = made[components];
    if (inputs)
        return *inputs;
    auto* b = new Bench(components / kComponentsPerPage);
    auto* m = new MergeInputs;
    auto composite = b->project->getDCXComposite();
    composite->current()->setEtag(std::string("E-1"));
    for (auto& c : composite->current()->getAllComponents()) {
        c->dict()->setObject("unmodified", "state");
        c->dict()->setObject("1", "version");
        c->dict()->setObject("e-1", "etag");
    }
    m->base = composite->current()->mutableCopy();
    for (std::int64_t p = 0; p < b->project->documentCount(); ++p)
        b->project->documentAtIndex(p)->addComponentWithFile(b->file("changed"), "image/svg+xml", "part0.svg");
    m->current = composite->current();
    auto tree = [](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch) {
        return ns::JSONSerialization::JSONObjectWithData(branch->manifest()->localData())->dictionary();
    };
    m->baseTree = tree(m->base);
    m->currentTree = tree(m->current);
    m->pulledTree = tree(m->base);
    m->componentsFolder = composite->path().value_or(std::string()) + "/components";
    inputs = m;
    return *m;
}

void BM_MergeBranches(benchmark::State& state)
{
    auto& m = mergeInputs(int(state.range(0)));
    // Each round's result is made outside the timing and dropped there too, as the peer's merged tree is.
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> result;
    for (auto _ : state) {
        state.PauseTiming();
        result = nullptr;
        result = m.base->mutableCopy();
        state.ResumeTiming();
        if (auto error = twk::mergeBranches(m.current, result, m.base, "metadata"))
            state.SkipWithError(error->description().c_str());
    }
}
BENCHMARK(BM_MergeBranches)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the same three-way decision per component, keyed by id in hash tables, building the merged tree
// from copies of the chosen components, on the same manifests as plain trees. A component kept from the local
// side has its file recorded in the merged local map as the merge records it: the storage id entry, the file's
// date set to now and its size read back into the copy.
void BM_MergeBranchesKeyedPeer(benchmark::State& state)
{
    auto& m = mergeInputs(int(state.range(0)));
    auto version = [](const ns::DictionaryPtr& c) {
        const std::string* v = c ? c->objectForKey("version").string() : nullptr;
        return v ? *v : std::string();
    };
    auto storageIds = [](const ns::DictionaryPtr& tree) {
        auto local = tree->objectForKey("local").dictionary();
        return local ? local->objectForKey("copyOnWrite#storageIds").dictionary() : nullptr;
    };
    const auto localFiles = storageIds(m.currentTree), pulledFiles = storageIds(m.pulledTree);
    ns::ArrayPtr merged;
    ns::DictionaryPtr mergedFiles;
    for (auto _ : state) {
        state.PauseTiming();
        merged = nullptr;
        mergedFiles = nullptr;
        state.ResumeTiming();
        std::unordered_map<std::string, ns::DictionaryPtr> pulled, base, pulledPages;
        auto index = [](const ns::DictionaryPtr& tree, std::unordered_map<std::string, ns::DictionaryPtr>& into,
                        std::unordered_map<std::string, ns::DictionaryPtr>* pages) {
            for (const auto& page : *tree->objectForKey("children").array()) {
                auto node = page.dictionary();
                if (pages)
                    (*pages)[*node->objectForKey("id").string()] = node;
                if (auto list = node->objectForKey("components").array())
                    for (const auto& c : *list)
                        into[*c.dictionary()->objectForKey("id").string()] = c.dictionary();
            }
        };
        index(m.pulledTree, pulled, &pulledPages);
        index(m.baseTree, base, nullptr);
        merged = ns::Array::create();
        mergedFiles = ns::Dictionary::create();
        for (const auto& page : *m.currentTree->objectForKey("children").array()) {
            auto mine = page.dictionary();
            auto theirsPage = pulledPages.find(*mine->objectForKey("id").string());
            auto node = ns::Dictionary::create();
            for (const auto& [key, value] : *(theirsPage != pulledPages.end() ? theirsPage->second : mine))
                if (key != "components" && key != "children")
                    node->setObject(value, key);
            auto components = ns::Array::create();
            if (auto list = mine->objectForKey("components").array())
                for (const auto& c : *list) {
                    auto local = c.dictionary();
                    const std::string& id = *local->objectForKey("id").string();
                    auto theirs = pulled.find(id);
                    auto old = base.find(id);
                    const bool remoteChanged =
                        theirs != pulled.end() && old != base.end() && version(theirs->second) != version(old->second);
                    const bool localChanged = *local->objectForKey("state").string() != "unmodified";
                    const bool takeTheirs = remoteChanged && !localChanged;
                    auto copy = (takeTheirs ? theirs->second : local)->deepCopy();
                    const auto& files = takeTheirs ? pulledFiles : localFiles;
                    if (const std::string* file = files ? files->objectForKey(id).string() : nullptr) {
                        mergedFiles->setObject(*file, id);
                        if (!takeTheirs) {
                            const std::string path = m.componentsFolder + "/" + *file;
                            struct stat attributes {};
                            if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0 &&
                                ::stat(path.c_str(), &attributes) == 0)
                                copy->setObject(std::int64_t(attributes.st_size), "length");
                            else
                                state.SkipWithError(("cannot record " + path).c_str());
                        }
                    }
                    components->addObject(copy);
                }
            node->setObject(components, "components");
            merged->addObject(node);
        }
        benchmark::DoNotOptimize(merged);
        benchmark::DoNotOptimize(mergedFiles);
    }
}
BENCHMARK(BM_MergeBranchesKeyedPeer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
