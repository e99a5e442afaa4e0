/*
 * Checks that the generator turns one sequence into another with the fewest insertions and
 * deletions. Recorder writes the callbacks down as marked runs, apply() replays them on A to
 * rebuild B, and editDistance() works out the smallest possible count independently. Fixed cases
 * pin the exact runs, and random ones compare the replay and the count with these helpers.
 */
#include "engine/base/EditScriptGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Iter = std::string::const_iterator;

// Records the script as text: "=ab" kept, "-c" deleted, "+d" inserted.
class Recorder : public base::EditScriptGenerator<Iter, Iter> {
public:
    std::vector<std::string> runs;
    void onlya(Iter first, Iter last) override { runs.push_back("-" + std::string(first, last)); }
    void onlyb(Iter first, Iter last) override { runs.push_back("+" + std::string(first, last)); }
    void both(Iter first, Iter last) override { runs.push_back("=" + std::string(first, last)); }
};

std::vector<std::string> script(const std::string& a, const std::string& b)
{
    Recorder recorder;
    recorder.generate(a.begin(), a.end(), b.begin(), b.end());
    return recorder.runs;
}

// Applies a recorded script to A, and counts its edits.
std::string apply(const std::vector<std::string>& runs, const std::string& a, std::size_t& edits)
{
    std::string out;
    // Position in A; kept and deleted runs advance it, inserted ones do not, as they use up
    // nothing of A.
    std::size_t pos = 0;
    edits = 0;
    for (const std::string& run : runs) {
        const std::string body = run.substr(1);
        if (run[0] == '=') {
            EXPECT_EQ(a.substr(pos, body.size()), body);
            out += body;
            pos += body.size();
        } else if (run[0] == '-') {
            EXPECT_EQ(a.substr(pos, body.size()), body);
            pos += body.size();
            edits += body.size();
        } else {
            out += body;
            edits += body.size();
        }
    }
    // Each element of A must be either kept or deleted, so the runs have to reach its end.
    EXPECT_EQ(pos, a.size());
    return out;
}

// The insert/delete distance by the textbook dynamic program over the longest common subsequence.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // lcs[i][j] is the length for the first i elements of a and the first j of b; row 0 and column
    // 0 stay zero, as an empty prefix shares nothing.
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        }
    }
    // What lies outside the common subsequence is deleted from a or inserted from b. For "abcxyz"
    // and "abdxyz" the common part is "abxyz", so the distance is 6 + 6 - 2 * 5 = 2.
    return a.size() + b.size() - 2 * lcs[a.size()][b.size()];
}

TEST(EditScriptTest, SmallScripts)
{
    struct Case {
        std::string a, b;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"", "", {}},
        {"pqr", "pqr", {"=pqr"}},
        {"", "abc", {"+abc"}},
        {"abc", "", {"-abc"}},
        {"pqr", "pr", {"=p", "-q", "=r"}},
        {"p", "s", {"-p", "+s"}},
        {"abcxyz", "abdxyz", {"=ab", "-c", "+d", "=xyz"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script(c.a, c.b), c.runs) << c.a << " -> " << c.b;
    }

    // Two edits around one kept element, whichever is kept.
    const auto swapped = script("pq", "qp");
    EXPECT_TRUE((swapped == std::vector<std::string>{"-p", "=q", "+p"} ||
                 swapped == std::vector<std::string>{"+q", "=p", "-q"}))
        << ::testing::PrintToString(swapped);
}

TEST(EditScriptTest, RandomSequencesGetAShortestScriptInOrder)
{
    // The standard fixes this generator's sequence, so the rounds are the same on each platform.
    std::minstd_rand0 random(2024);
    for (int round = 0; round < 3000; ++round) {
        // Two to five letters; so few make many repeats, and with them many possible alignments to
        // choose from.
        const int alphabet = 2 + static_cast<int>(random() % 4);
        const auto make = [&](std::size_t maxLength) {
            // The length runs from 0 to maxLength, so empty sequences occur as well.
            std::string s(random() % (maxLength + 1), ' ');
            for (char& c : s) {
                c = static_cast<char>('a' + random() % alphabet);
            }
            return s;
        };
        // The first 2500 rounds are short, which keeps a failure readable; the last 500 go up to
        // 80 elements.
        const std::size_t maxLength = round < 2500 ? 12 : 80;
        const std::string a = make(maxLength), b = make(maxLength);
        const auto runs = script(a, b);
        std::size_t edits = 0;
        // A script must first be correct before its length means anything, so the rebuilt text is
        // checked ahead of the edit count.
        ASSERT_EQ(apply(runs, a, edits), b) << a << " -> " << b;
        ASSERT_EQ(edits, editDistance(a, b)) << a << " -> " << b;
        // Runs are merged: no two kept runs in a row, and deletions come before insertions at a gap.
        for (std::size_t i = 1; i < runs.size(); ++i) {
            // Two neighbours with the same mark would be one run reported in two parts.
            ASSERT_FALSE(runs[i - 1][0] == runs[i][0]) << a << " -> " << b;
            ASSERT_FALSE(runs[i - 1][0] == '+' && runs[i][0] == '-') << a << " -> " << b;
        }
    }
}

TEST(EditScriptTest, ElementsMatchByIdentity)
{
    using Ptr = std::shared_ptr<std::string>;
    using PtrIter = std::vector<Ptr>::const_iterator;
    struct Counter : base::EditScriptGenerator<PtrIter, PtrIter> {
        std::string log;
        void onlya(PtrIter f, PtrIter l) override { log += "-" + std::to_string(l - f); }
        void onlyb(PtrIter f, PtrIter l) override { log += "+" + std::to_string(l - f); }
        void both(PtrIter f, PtrIter l) override { log += "=" + std::to_string(l - f); }
    };
    auto p = std::make_shared<std::string>("same"), q = std::make_shared<std::string>("same");
    // The second elements have equal text but are different objects, and shared_ptr compares
    // addresses. Matching by text would log "=2" in place of "=1-1+1".
    const std::vector<Ptr> a{p, q}, b{p, std::make_shared<std::string>("same")};
    Counter counter;
    counter.generate(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_EQ(counter.log, "=1-1+1");
}

} // namespace
