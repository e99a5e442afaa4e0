/*
 * Runs an ordered cache through tables of small text commands and compares its keys, its change
 * counter and its overflow reports after every command. All steps of a case work on the same
 * cache, so each row builds on the state the rows before it left. Keys are listed from the top,
 * where new entries arrive, to the bottom, where eviction begins. A separate test covers the
 * defaults and the reading calls, whose order differs between keys and values.
 */
#include "kit/TWKOrderedCache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

struct Step {
    // "put k", "get k", "remove k", "removeObjects n", "flush", "size n", "bottom off", "nil k"
    std::string op;
    Keys keys;         // top first, after the step
    // Counts changes since the cache was created. It goes up by one per successful put, remove,
    // removeObjects or flush, however many entries are affected, and not for a new size.
    unsigned modified; // after the step
    // Grows through the case and is never reset between steps, so a later row repeats the keys
    // reported by earlier ones.
    Keys overflowed;   // every overflow so far, in order
};

struct Case {
    const char* name;
    // When false, no overflow callback is installed and the expected overflow list has to stay
    // empty.
    bool callback;
    std::vector<Step> steps;
};

class OrderedCacheTable : public ::testing::TestWithParam<Case> {};

TEST_P(OrderedCacheTable, KeysModifiedAndOverflow)
{
    const Case& c = GetParam();
    TWKOrderedCache cache;
    // The callback below refers to this list, which is safe to fill for as long as the case runs
    // because both live to the end of the test body.
    Keys overflowed;
    if (c.callback)
        cache.setOnCacheOverflowed([&](const std::string& key) { overflowed.push_back(key); });
    for (const Step& step : c.steps) {
        // Splits a command at its first space: "removeObjects 1" gives the verb "removeObjects"
        // and the argument "1". "flush" has no space, so the whole text is the verb and the
        // argument stays empty.
        auto space = step.op.find(' ');
        std::string verb = step.op.substr(0, space);
        std::string arg = space == std::string::npos ? "" : step.op.substr(space + 1);
        if (verb == "put")
            cache.put(std::string(arg == "a" ? "A" : arg), arg);
        else if (verb == "nil")
            cache.put(std::any(), arg);
        else if (verb == "remove")
            cache.remove(arg);
        else if (verb == "removeObjects")
            cache.removeObjects(std::stoul(arg));
        else if (verb == "flush")
            cache.flushCache();
        else if (verb == "size")
            cache.setCacheSize(std::stoul(arg));
        else if (verb == "bottom")
            cache.setReinsertDuplicateKeysAtBottom(false);
        // The case name and command go into the message, since one loop checks many steps and the
        // line alone would not tell which one failed.
        EXPECT_EQ(cache.keys(), step.keys) << c.name << ": " << step.op;
        EXPECT_EQ(cache.modified(), step.modified) << c.name << ": " << step.op;
        EXPECT_EQ(overflowed, step.overflowed) << c.name << ": " << step.op;
        EXPECT_EQ(cache.count(), step.keys.size());
    }
}

// With size 2, putting a, b and c leaves c and b and reports a. Putting a again before c moves it
// to the bottom, so it is still the one evicted. Setting the size to 0 evicts a at once while the
// counter stays at 1, and a put is then refused without counting. Asking removeObjects for 5 with
// two entries left removes both and counts once.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderedCacheTable,
    ::testing::Values(Case{"capacity evicts the bottom",
                           true,
                           {{"size 2", {}, 0, {}},
                            {"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put c", {"c", "b"}, 3, {"a"}}}},
                      Case{"a duplicate goes to the bottom and is evicted first",
                           true,
                           {{"size 2", {}, 0, {}},
                            {"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put a", {"b", "a"}, 3, {}},
                            {"put c", {"c", "b"}, 4, {"a"}}}},
                      Case{"with reinsertion at the bottom off a duplicate goes to the top",
                           false,
                           {{"bottom off", {}, 0, {}},
                            {"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put a", {"a", "b"}, 3, {}}}},
                      Case{"a duplicate in a full cache evicts nothing",
                           true,
                           {{"size 2", {}, 0, {}},
                            {"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put b", {"a", "b"}, 3, {}}}},
                      Case{"flush tells the callback of every key from the bottom",
                           true,
                           {{"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put c", {"c", "b", "a"}, 3, {}},
                            {"flush", {}, 4, {"a", "b", "c"}},
                            {"put d", {"d"}, 5, {"a", "b", "c"}}}},
                      Case{"flush without a callback empties silently",
                           false,
                           {{"put a", {"a"}, 1, {}}, {"put b", {"b", "a"}, 2, {}}, {"flush", {}, 3, {}}}},
                      Case{"removeObjects",
                           true,
                           {{"put a", {"a"}, 1, {}},
                            {"put b", {"b", "a"}, 2, {}},
                            {"put c", {"c", "b", "a"}, 3, {}},
                            {"removeObjects 1", {"c", "b"}, 4, {"a"}},
                            {"removeObjects 5", {}, 5, {"a", "b", "c"}},
                            {"put d", {"d"}, 6, {"a", "b", "c"}}}},
                      Case{"remove counts even a missing key",
                           false,
                           {{"put a", {"a"}, 1, {}}, {"remove x", {"a"}, 2, {}}, {"remove a", {}, 3, {}}}},
                      Case{"a missing value or a size of 0 changes nothing",
                           true,
                           {{"nil a", {}, 0, {}},
                            {"put a", {"a"}, 1, {}},
                            {"size 0", {}, 1, {"a"}},
                            {"put b", {}, 1, {"a"}},
                            {"size 3", {}, 1, {"a"}},
                            {"put b", {"b"}, 2, {"a"}}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so every other
        // character becomes an underscore: "remove counts" turns into "remove_counts". The results
        // must stay distinct, as two cases may not share a name.
        std::string name;
        for (char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(OrderedCacheTest, DefaultsAndValueOrder)
{
    TWKOrderedCache cache;
    EXPECT_EQ(cache.cacheSize(), 100u);
    EXPECT_TRUE(cache.reinsertDuplicateKeysAtBottom());
    // An empty cache answers with an empty value from either end.
    EXPECT_FALSE(cache.getFromTop().has_value());
    EXPECT_FALSE(cache.getFromBottom().has_value());
    cache.put(std::string("A"), "a");
    cache.put(std::string("B"), "b");
    cache.put(std::string("C"), "c");
    std::vector<std::string> values;
    for (const auto& v : cache.allValues())
        values.push_back(std::any_cast<std::string>(v));
    // Values come from the bottom to the top, oldest first here, which is the reverse of the order
    // that keys() gives.
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(std::any_cast<std::string>(cache.getFromTop()), "C");
    EXPECT_EQ(std::any_cast<std::string>(cache.getFromBottom()), "A");
    EXPECT_EQ(std::any_cast<std::string>(cache.get("b")), "B");
    EXPECT_EQ(cache.keys(), (std::vector<std::string>{"c", "b", "a"})) << "reading does not reorder";
    // Putting an existing key replaces its value as well as its place.
    cache.put(std::string("B2"), "b");
    EXPECT_EQ(std::any_cast<std::string>(cache.get("b")), "B2");
    cache.setName("thumbs");
    EXPECT_EQ(cache.name(), "thumbs");
}

} // namespace
