// Change detection between two branches of a library (1000 elements, 100 of them with a new stamp, 50 removed
// and 50 added) against its floor: a plain walk of both branches' element nodes that reads the same stamps
// and looks up the same ids. Both run in turns in the same loop; "ratio" is the detection's median over the
// walk's (target <= 1.5).

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryMerger.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;

// Takes the samples by value, so sorting leaves the caller's vector in its order. With an even
// count it returns the upper of the two middle values: 300 samples give the one at index 150. An
// empty vector gives 0 instead of an access past the end.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The stamp is stored as a number under the same key that stampOf reads, so both sides of the
// comparison see what was written here.
NodePtr element(const std::string& name, double stamp)
{
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(name);
    node->setType(std::string(VoruzaDesignLibraryColorElementType));
    node->setValue(ns::Value(stamp), VoruzaLibraryCompositeModifiedKey);
    return node;
}

// A null parent asks for the root's children. The setup inserts the elements node at index 0 and
// the categories node at index 1, so front() is the elements node; a branch with no root child
// must not be passed in.
std::vector<NodePtr> elementsOf(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch)
{
    return branch->getChildrenOf(branch->getChildrenOf(nullptr).front());
}

// A missing or non-numeric stamp becomes -1, which no element built here carries, since their
// stamps start at 1000.
double stampOf(const NodePtr& node)
{
    const ns::Value& stamp = node->dict()->objectForKey(VoruzaLibraryCompositeModifiedKey);
    return stamp.isNumber() ? stamp.doubleValue() : -1;
}

void BM_ChangeDetection(benchmark::State& state)
{
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/pelloc-library-changes-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir + "/roots");
    auto composite = VoruzaDCXComposite::compositeWithName("L", std::string(VoruzaLibraryCompositeTypeValue),
                                                           dir + "/library", std::string("L-1"), std::nullopt, nullptr);
    auto current = composite->current();
    auto elements = current->insertChild(
        VoruzaDCXMutableManifestNode::nodeWithName(std::string(VoruzaLibraryCompositeElementsNodeName)), nullptr, 0,
        nullptr);
    // Index 1 keeps the categories node behind the elements node, the order that elementsOf
    // depends on.
    if (!elements || !current->insertChild(VoruzaDCXMutableManifestNode::nodeWithName(
                                               std::string(VoruzaLibraryCompositeCategoriesNodeName)),
                                           nullptr, 1, nullptr))
        std::abort();
    // The starting stamps run from 1000 to 1999, clear of the values from 5000 and from 9000 that
    // the edits below use.
    for (int i = 0; i < 1000; ++i)
        if (!current->addChild(element("element " + std::to_string(i), 1000.0 + i), elements, nullptr))
            std::abort();
    // The copy is taken before any edit and serves as the old side; everything below changes only
    // the current branch.
    auto before = current->mutableCopy();
    // The list is fetched once, so its indexes stay fixed while nodes are updated and removed in
    // the branch.
    const auto nodes = elementsOf(current);
    // Indexes 0, 10, ... 990 give 100 changed nodes. Index 10, for example, gets the stamp 5010,
    // which differs from every stamp in the copy.
    for (int i = 0; i < 1000; i += 10) {
        auto changed = nodes[i]->mutableCopy();
        changed->setValue(ns::Value(5000.0 + i), VoruzaLibraryCompositeModifiedKey);
        current->updateChild(changed, nullptr);
    }
    // Indexes 5, 25, ... 985 give 50 removals. None is a multiple of 10, so no node is both
    // changed and removed, and the expected total stays 100 + 50 + 50 = 200.
    for (int i = 5; i < 1000; i += 20)
        current->removeChild(nodes[i]);
    for (int i = 0; i < 50; ++i)
        current->addChild(element("new " + std::to_string(i), 9000.0 + i), elements, nullptr);

    std::vector<double> detections, walks;
    std::size_t reported = 0, walked = 0;
    // One callback is passed for all three kinds of change, so the counter holds their sum and can
    // be compared with the walk's single count.
    auto count = [&reported](const std::string&, const std::string&) {
        ++reported;
        return true;
    };
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        // Reset in each round, so the check after the loop sees the last round's count and not the
        // sum of 300 rounds.
        reported = 0;
        VoruzaLibraryMerger::determineChangesInBranch(composite, current, before, count, count, count, std::nullopt);
        auto detected = std::chrono::steady_clock::now();
        walked = 0;
        // This pass counts additions and changed stamps in one go; removals can't show up here,
        // because their nodes exist only in the old branch, hence the second pass below.
        for (const auto& node : elementsOf(current)) {
            auto old = before->getChildWithId(node->nodeId().value_or(""));
            if (!old || stampOf(old) != stampOf(node))
                ++walked;
        }
        for (const auto& node : elementsOf(before))
            if (!current->getChildWithId(node->nodeId().value_or("")))
                ++walked;
        auto done = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(walked);
        detections.push_back(std::chrono::duration<double, std::micro>(detected - started).count());
        walks.push_back(std::chrono::duration<double, std::micro>(done - detected).count());
    }
    // Both find the same 100 changes, 50 removals and 50 additions.
    if (reported != walked || reported != 200) {
        std::fprintf(stderr, "detection found %zu, the walk %zu\n", reported, walked);
        std::abort();
    }
    // The benchmark's own time covers detection and walk together, so the separate figures are
    // reported as counters.
    state.counters["detection_median_us"] = median(detections);
    state.counters["walk_median_us"] = median(walks);
    state.counters["ratio"] = median(detections) / median(walks);
    std::filesystem::remove_all(dir);
}

} // namespace

// A fixed count gives each median 300 samples. Without it the library would call the function
// again with growing counts and rebuild the 1000 elements each time.
BENCHMARK(BM_ChangeDetection)->Iterations(300)->Unit(benchmark::kMicrosecond);
