#include "model/assets/psd/VoruzaPSDComposite.h"
#include "model/assets/psd/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/VoruzaPSDFileWriter.h"
#include "model/assets/psd/VoruzaPSDMutableLayerNode.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace psdtest;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The colour ImageMagick reads at a point of one frame of the file, as "r,g,b,a" in 0-255.
std::string colourAt(const std::string& path, int frame, int x, int y)
{
    return ns::testing::run(
        "convert " + ns::testing::shellQuoted(path + "[" + std::to_string(frame) + "]") +
        " -background none -flatten -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
        " -depth 8 -format '%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)],%[fx:round(255*a)]' info:");
}

} // namespace

TEST(PSDFileWriter, ImageMagickReadsEachLayerWithItsNamePlaceOpacityAndTheMergedPicture)
{
    TempDir dir;
    auto composite = VoruzaPSDComposite::compositeWithName("Doc", dir / "composite", cg::Rect(0, 0, 64, 48));
    auto branch = composite->current();
    ns::ErrorPtr error;
    auto copy = VoruzaPSDFileHandoff::Copy;
    auto add = [&](const char* name, cg::Point at, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto layer =
            branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName(name, VoruzaPSDLayerTypePixels), nullptr);
        return branch->updatePixelsOf(*layer, at, writePNG(dir / (std::string(name) + ".png"), w, h, r, g, b), copy,
                                      &error);
    };
    add("Ground", {0, 0}, 64, 48, 0, 0, 200);
    auto half = add("Half red", {10, 20}, 16, 8, 255, 0, 0);
    half->setBlendOpacity(50);
    branch->updateLayer(*half);
    auto hidden = add("Hidden", {40, 4}, 8, 8, 0, 255, 0);
    hidden->setVisible(false);
    branch->updateLayer(*hidden);
    ASSERT_FALSE(error) << error->description();

    auto data = VoruzaPSDFileWriter::dataFromComposite(*composite, &error);
    ASSERT_TRUE(data) << (error ? error->description() : "");
    const std::string path = dir / "doc.psd";
    writeFile(path, data->toString());

    // Frame 0 is the merged picture, then the layers bottom first.
    EXPECT_EQ(
        lines(ns::testing::run("identify -format '%[label]|%w|%h|%X|%Y\\n' " + ns::testing::shellQuoted(path))),
        (std::vector<std::string>{"|64|48|+0|+0", "Ground|64|48|+0|+0", "Half red|16|8|+10|+20", "Hidden|8|8|+40|+4"}));
    EXPECT_EQ(colourAt(path, 1, 5, 5), "0,0,200,255");
    EXPECT_EQ(colourAt(path, 0, 5, 5), "0,0,200,255");
    // Half the red over the blue; the hidden green is not in the merged picture.
    EXPECT_EQ(colourAt(path, 0, 12, 22), "128,0,100,255");
    EXPECT_EQ(colourAt(path, 0, 42, 6), "0,0,200,255");

    // A composite without layers makes no file.
    auto empty = VoruzaPSDComposite::compositeWithName("Empty", dir / "empty", cg::Rect(0, 0, 64, 48));
    error = nullptr;
    EXPECT_FALSE(VoruzaPSDFileWriter::dataFromComposite(*empty, &error));
    EXPECT_TRUE(error);
}
