#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/files/VoruzaPSDFileWriter.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"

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
    // The layer's first column and the merged picture's too.
    EXPECT_EQ(colourAt(path, 1, 0, 5), "0,0,200,255");
    EXPECT_EQ(colourAt(path, 0, 0, 5), "0,0,200,255");
    // Half the red over the blue; the hidden green is not in the merged picture.
    EXPECT_EQ(colourAt(path, 0, 12, 22), "128,0,100,255");
    EXPECT_EQ(colourAt(path, 0, 42, 6), "0,0,200,255");

    // A picture one pixel across either way, or as wide or as high as a PSD file holds, is still a picture; past
    // that, or of no size, it makes no file.
    struct Size {
        int width, height;
        bool written;
    };
    for (const Size& c : {Size{1, 48, true}, Size{48, 1, true}, Size{30000, 1, true}, Size{1, 30000, true},
                          Size{30001, 1, false}, Size{1, 30001, false}, Size{0, 48, false}, Size{48, 0, false}}) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        auto sized = VoruzaPSDComposite::compositeWithName(name, dir / name, cg::Rect(0, 0, c.width, c.height));
        auto sizedBranch = sized->current();
        auto line = sizedBranch->addLayer(
            *VoruzaPSDMutableLayerNode::layerNodeWithName("Line", VoruzaPSDLayerTypePixels), nullptr);
        const int w = std::max(c.width, 1), h = std::max(c.height, 1);
        ASSERT_TRUE(
            sizedBranch->updatePixelsOf(*line, {0, 0}, writePNG(dir / (name + ".png"), w, h, 255, 0, 0), copy, &error));
        error = nullptr;
        auto sizedData = VoruzaPSDFileWriter::dataFromComposite(*sized, &error);
        ASSERT_EQ(bool(sizedData), c.written) << (error ? error->description() : "");
        if (!c.written) {
            EXPECT_TRUE(error);
            continue;
        }
        // The header's own height and width (big-endian, after the signature, version, reserved bytes and the
        // channel count); ImageMagick's policy reads no side of 16K pixels, so only the smaller ones go to it.
        const std::string bytes = sizedData->toString();
        ASSERT_GE(bytes.size(), 26u);
        EXPECT_EQ(bytes.substr(0, 4), "8BPS");
        const auto u32 = [&](std::size_t at) {
            return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
        };
        EXPECT_EQ(u32(14), std::uint32_t(c.height));
        EXPECT_EQ(u32(18), std::uint32_t(c.width));
        if (c.width > 16000 || c.height > 16000)
            continue;
        writeFile(dir / (name + ".psd"), bytes);
        EXPECT_EQ(lines(ns::testing::run("identify -format '%[label]|%w|%h\\n' " +
                                         ns::testing::shellQuoted(dir / (name + ".psd")))),
                  (std::vector<std::string>{"|" + std::to_string(c.width) + "|" + std::to_string(c.height),
                                            "Line|" + std::to_string(c.width) + "|" + std::to_string(c.height)}));
    }
    error = nullptr;

    // A composite without layers makes no file.
    auto empty = VoruzaPSDComposite::compositeWithName("Empty", dir / "empty", cg::Rect(0, 0, 64, 48));
    error = nullptr;
    EXPECT_FALSE(VoruzaPSDFileWriter::dataFromComposite(*empty, &error));
    EXPECT_TRUE(error);
}
