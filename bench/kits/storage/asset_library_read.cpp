// Reading the elements of a design library's manifest of 1,000 elements into the six tables of a library record,
// as a ratio to the composite model's own parse of the same manifest document, in one run. Prints each run and the
// median; the goal is 1.5 or less.
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Sets the size of the manifest, and is also the number the count of elements read is printed
// against.
constexpr int kElements = 1000;
// Each timing covers this many repetitions, the same for reading and parsing, so the ratio needs
// no scaling.
constexpr int kRounds = 20;
// Kept odd so that a single middle value exists: after sorting, ratios[7 / 2] is ratios[3], with
// three values on either side.
constexpr int kRuns = 7;

ns::Value object(std::initializer_list<std::pair<const std::string, ns::Value>> members)
{
    return ns::Value(ns::Dictionary::create(members));
}

// A library as the design-library application writes one: each element with its data node or its primary file and
// PNG rendition.
ns::Data libraryManifest()
{
    auto manifest =
        VoruzaDCXManifest::manifestWithName(std::string("Bench"), std::string("application/vnd.voruza.library+dcx"));
    // The order is tied to the switch below, as both use i % 6: positions 0, 1 and 4 get a data
    // node, and 2, 3 and 5 fall to the default. Moving an entry here means moving its case too.
    const char* kinds[] = {VoruzaDesignLibraryColorElementType,          VoruzaDesignLibraryColorThemeElementType,
                           VoruzaDesignLibraryImageElementType,          VoruzaDesignLibraryBrushElementType,
                           VoruzaDesignLibraryCharacterStyleElementType, VoruzaDesignLibraryLayerStyleElementType};
    // The kinds take turns, so 1,000 elements give 167 each of the first four and 166 each of the
    // last two.
    for (int i = 0; i < kElements; ++i) {
        const std::string id = "e" + std::to_string(i);
        const std::string type = kinds[i % 6];
        auto node = VoruzaDCXMutableManifestNode::createWithId(id, "Element " + std::to_string(i));
        node->setValue(ns::Value(type), "type");
        node->setValue(ns::Value(1600000000000.0 + i), VoruzaLibraryCompositeCreatedKey);
        node->setValue(ns::Value(1600000000000.0 + i), VoruzaLibraryCompositeModifiedKey);
        // The node returned by addChild, not the one passed in, is used as the parent for the data
        // node and the components.
        auto added = manifest->addChild(node);
        // The child's id is the element's id plus "-data", so an element can have one such node
        // without repeating an id.
        const auto data = [&](const std::string& dataType, const std::string& key, ns::Value value) {
            auto child = VoruzaDCXMutableManifestNode::createWithId(id + "-data", std::nullopt);
            child->setValue(ns::Value(dataType), "type");
            child->setValue(std::move(value), key);
            manifest->addChild(child, added);
        };
        // The suffix keeps an element's components apart: element 2 gets "e2-main" and "e2-pic".
        // Two calls for one element need different suffixes.
        const auto component = [&](const std::string& suffix, const std::string& rel, const std::string& ctype) {
            auto made = VoruzaDCXMutableComponent::componentWithId(id + suffix, id + suffix, id + suffix, ctype, rel);
            made->setValue(ns::Value(400), "width");
            made->setValue(ns::Value(300), "height");
            manifest->addComponent(made, nullptr, added, std::nullopt);
        };
        // Red runs from 10 to 209 and repeats every 200 elements: element 606 gets 16. Only the
        // colour case uses the value, though it is built for every element.
        const ns::Value rgb = object({{"r", 10 + i % 200}, {"g", 20}, {"b", 30}});
        switch (i % 6) {
        case 0:
            data("application/vnd.voruza.color+json", "color#data",
                 object({{"mode", "rgb"}, {"type", "process"}, {"value", rgb}, {"alpha", 1}}));
            break;
        case 1:
            data("application/vnd.voruza.colortheme+json", "colortheme#data",
                 object({{"rule", "Analogous"},
                         {"mood", "Bright"},
                         {"tags", ns::Value(ns::Array::create({ns::Value("t")}))},
                         {"swatches", ns::Value(ns::Array::create())}}));
            break;
        // The one kind with both a data node and a component: its rendition has no primary file
        // beside it.
        case 4:
            data("application/vnd.voruza.characterstyle+json", "characterstyle#data",
                 object({{"fontFamily", "Family"}, {"fontSize", object({{"value", 12}, {"type", "pt"}})}}));
            component("-pic", "rendition", "image/png");
            break;
        default:
            component("-main", "primary", "image/jpeg");
            component("-pic", "rendition", "image/png");
        }
    }
    return manifest->remoteData();
}

} // namespace

int main()
{
    kittest::TempDir roots;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::testing::FileRoots::use(roots.path());
    const ns::Data document = libraryManifest();
    // Parsed once, outside the timing, so the reading measured below starts from a finished
    // manifest and contains no parsing of the document.
    auto parsed = VoruzaDCXManifest::createWithData(document);
    if (!parsed) {
        std::fprintf(stderr, "the manifest does not read\n");
        return 1;
    }
    std::vector<double> ratios;
    unsigned long count = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            // A new library in each round means that no round reads into tables already filled by
            // the one before. Creating it is part of the measured time.
            auto library = VoruzaAssetLibrary::initWithResourceCollection(
                VoruzaStorageResourceCollection::collectionFromHref("assets/voruza-libraries/bench/"), nullptr);
            library->readElements(*parsed);
            // Overwritten in each round, so the summary shows what the last reading found.
            count = library->count();
        }
        const double reading = std::chrono::duration<double>(Clock::now() - start).count();

        std::size_t nodes = 0;
        start = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            auto manifest = VoruzaDCXManifest::createWithData(document);
            // The sum grows over all the rounds, and the line printed below divides it by kRounds
            // to show the nodes of one parse. A failed parse adds 0.
            nodes += manifest ? manifest->allChildren().size() : 0;
        }
        const double parsing = std::chrono::duration<double>(Clock::now() - start).count();
        ratios.push_back(reading / parsing);
        std::printf("run %d: %d readings %.4f s, %d parses %.4f s (%zu nodes), ratio %.3f\n", run, kRounds, reading,
                    kRounds, parsing, nodes / kRounds, reading / parsing);
    }
    std::sort(ratios.begin(), ratios.end());
    // The goal is only printed for comparison: the exit status is 0 whatever the ratio, and 1 only
    // when the manifest does not read.
    std::printf("median ratio %.3f (goal <= 1.5), elements read: %lu of %d\n", ratios[kRuns / 2], count, kElements);
    ns::testing::FileRoots::use("");
    return 0;
}
