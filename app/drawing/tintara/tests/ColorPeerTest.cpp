/*
 * Compares the HSV form of tintara::Color with Python's colorsys on 1000 random colours. The
 * helper passes them through a temporary file to a python3 process and reads back three numbers
 * for each, on a scale of 0 to 1.
 */
#include "app/drawing/tintara/Color.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// Python's colorsys, an independent HSV conversion, on the same colours.
std::vector<double> colorsysHSV(const std::vector<unsigned>& colours)
{
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test runs at the same time from writing to one file.
    const std::string input = (dir / ("tintara-colours-" + std::to_string(::getpid()))).string();
    {
        std::ofstream out(input);
        for (unsigned c : colours)
            out << c << "\n";
    }
    // repr prints enough digits to read back the same double, so the tolerance of 1e-9 measures
    // the conversion and not the printing.
    const std::string command =
        "python3 -c 'import colorsys,sys\n"
        "for line in open(sys.argv[1]):\n"
        "    c = int(line)\n"
        "    h, s, v = colorsys.rgb_to_hsv((c >> 16) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255)\n"
        "    print(repr(h), repr(s), repr(v))' " +
        input;
    std::vector<double> values;
    std::istringstream output(ns::testing::run(command));
    // Reading ends at the first word that is no number, so a failed run gives a short list, which
    // the caller's size check catches.
    for (double x; output >> x;)
        values.push_back(x);
    std::filesystem::remove(input);
    return values;
}

} // namespace

TEST(TintaraColorPeerTest, HSVAgreesWithPythonsColorsys)
{
    std::mt19937 random(20150601);
    std::vector<unsigned> colours;
    while (colours.size() < 1000) {
        // Black is left out: a Color built from 0 has no source form to convert from.
        const unsigned c = random() & 0xFFFFFF;
        if (c != 0)
            colours.push_back(c);
    }
    const std::vector<double> expected = colorsysHSV(colours);
    ASSERT_EQ(expected.size(), 3 * colours.size()) << "python3 did not answer";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        tintara::Color colour(colours[i]);
        const auto& hsv = colour.hsv();
        SCOPED_TRACE(colours[i]);
        EXPECT_NEAR(hsv.h, expected[3 * i], 1e-9);
        EXPECT_NEAR(hsv.s, expected[3 * i + 1], 1e-9);
        EXPECT_NEAR(hsv.v, expected[3 * i + 2], 1e-9);
    }
}
