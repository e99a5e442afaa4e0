/*
 * Feeds stored stylus settings to the fuzz check, each seed first untouched and then in 300
 * damaged copies. Seeds are the files of the corpus directory plus one small state that a stylus
 * manager writes out as binary and as XML.
 */
#include "device/fuzz/StylusSettingsFuzzCheck.h"

#include "platform/foundation/archives/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {
std::vector<std::vector<std::uint8_t>> seeds()
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/device/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Our own writer's settings, both formats.
    auto manager = std::make_shared<STYStylusManager>();
    manager->fromDictionary(ns::Dictionary::create({{"stylusPressCountData", ns::Dictionary::create({{"A", 7}})}}));
    auto state = ns::Dictionary::create({{"stylusManagerData", manager->toDictionary()}});
    for (auto format : {ns::PropertyListFormat::Binary, ns::PropertyListFormat::XML}) {
        auto data = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(state), format);
        out.emplace_back(data->bytes(), data->bytes() + data->length());
    }
    return out;
}
} // namespace

TEST(StylusSettingsFuzzTest, StoredSettingsSurviveMutation)
{
    // The fixed seed repeats the same number sequence on every run, but directory order is
    // unspecified, so which file meets which numbers can differ between machines.
    std::mt19937 random(29);
    auto inputs = seeds();
    // seeds() adds two inputs of its own, so this requires at least three corpus files.
    ASSERT_GE(inputs.size(), 5u);
    for (const auto& seed : inputs) {
        device::fuzz::checkInput(seed.data(), seed.size());
        for (int round = 0; round < 300; ++round) {
            auto bytes = seed;
            for (int flips = 1 + int(random() % 4); flips > 0 && !bytes.empty(); --flips)
                bytes[random() % bytes.size()] = std::uint8_t(random());
            // The + 1 lets the length run from 0 to the full size and keeps the modulus above zero
            // when the seed is empty.
            if (random() % 5 == 0)
                bytes.resize(random() % (bytes.size() + 1));
            device::fuzz::checkInput(bytes.data(), bytes.size());
        }
    }
}
