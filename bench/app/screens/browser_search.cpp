// Typing a six-letter search one key at a time over a folder of 5,000 accented names, then merging one 30-item page
// into the time collation, against the ceiling: a substring scan of the same names folded beforehand followed by the
// same page into a time collation, in one run. Prints each run and the median ratio; the goal is 2 or less.
#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Items = VoruzaAssetDataSource::Items;
constexpr int kNames = 5000;
constexpr int kRounds = 20;
constexpr int kRuns = 7;
const char* const kTyped = "brulee"; // matches "Brûlée" whatever the case and marks

Items folderOf(int count, int offset)
{
    static const char* const stems[] = {"Crème brûlée", "Ελένη",      "Straße",       "Résumé",   "日本の旅",  "Çağrı",
                                        "Zoë",          "Smørrebrød", "Brûlée notes", "Ångström", "São Paulo", "naïve"};
    Items items;
    const auto base = std::chrono::system_clock::now();
    for (int i = 0; i < count; ++i) {
        const int n = offset + i;
        const std::string name = std::string(stems[n % 12]) + " " + std::to_string(n) + ".png";
        items.push_back(std::make_shared<voruza::testing::ListedAssetFile>(
            name, "image/png", "folder-guid/" + std::to_string(n), base - std::chrono::hours(5 * n)));
    }
    return items;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main()
{
    kittest::TempDir roots;
    ns::testing::FileRoots::use(roots.path());
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    const Items names = folderOf(kNames, 0);
    const Items page = folderOf(30, kNames);
    std::vector<std::string> prefixes;
    for (std::size_t length = 1; length <= 6; ++length)
        prefixes.emplace_back(kTyped, length);

    // The folder as the browser holds it: merged, its names folded as the page came.
    auto folder = std::make_shared<voruza::testing::ScriptedAssetFolder>();
    auto source = VoruzaAssetFilteredDataSource::create();
    source->setTargetFolder(folder);
    (void)source->loadItems(); // the one request, answered next
    folder->answerOldest(names, false);
    // The ceiling's names, folded beforehand.
    std::vector<std::string> folded;
    for (const auto& item : names)
        folded.push_back(ns::foldingForSearch(item->name()));

    std::vector<double> ratios;
    std::size_t found = 0, scanned = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& typed : prefixes)
                source->filterWithSearchString(typed);
            found = source->count();
            VoruzaFileBrowserTimeIndexCollation collation;
            collation.setCurrentSortState(1);
            (void)collation.insertNewItemsIntoSections(page);
            source->filterWithSearchString(std::nullopt);
        }
        const double ours = seconds(start);

        start = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::size_t> matches;
            for (const auto& typed : prefixes) {
                const std::string needle = ns::foldingForSearch(typed);
                matches.clear();
                for (std::size_t i = 0; i < folded.size(); ++i)
                    if (ns::foldedContains(folded[i], needle))
                        matches.push_back(i);
            }
            scanned = matches.size();
            VoruzaFileBrowserTimeIndexCollation collation;
            collation.setCurrentSortState(1);
            (void)collation.insertNewItemsIntoSections(page);
        }
        const double ceiling = seconds(start);
        ratios.push_back(ours / ceiling);
        std::printf("run %d: %d rounds of six keys and a page %.4f s, ceiling %.4f s, ratio %.3f\n", run, kRounds, ours,
                    ceiling, ours / ceiling);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f (goal <= 2), matches %zu of %d (ceiling %zu)\n", ratios[kRuns / 2], found, kNames,
                scanned);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use("");
    return found == scanned ? 0 : 1;
}
