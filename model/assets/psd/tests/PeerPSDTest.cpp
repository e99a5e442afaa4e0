/*
 * Checks the PSD reading chain against files made by other programs. In both tests the script
 * psd_describe.py turns a PSD into a directory, which is then opened twice: as a composite from
 * the directory itself and as a preview from its preview.json. The two results are compared with
 * one table of expected values, and with one another through the layer ids. Later steps depend on
 * earlier ones, so a failed status or a null result ends the test there.
 */
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

using namespace psdtest;

// ImageMagick writes a PSD of three labelled, offset layers, one in multiply; psd_describe.py gives its manifest and
// preview, and our composite and preview report the names, order, offsets, sizes, visibility and modes that
// ImageMagick itself lists.
TEST(PSDPeers, AnImageMagickPSDReadsAsItsMakerSays)
{
    TempDir dir;
    std::string psd = dir / "im.psd";
    int status = -1;
    // The doubled backslashes leave escaped parentheses for the shell, which would otherwise take
    // them as its own syntax. Error output is merged into the result so that the status check
    // below can print it.
    std::string made = ns::testing::run(
        "convert-im6.q16 -size 200x100 xc:white \\( -size 40x30 xc:red -set label Red -repage +10+20 \\) "
        "\\( -size 50x20 xc:lime -set label Green -repage +60+30 \\) "
        "\\( -size 30x30 xc:blue -set label Blue -set compose Multiply -repage +120+50 \\) '" +
            psd + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    // Error output is discarded here because the listing is compared whole. The first line, with
    // an empty label and the full 200 by 100 size, is the merged image that ImageMagick lists
    // ahead of the layers, so four lines stand for three layers.
    std::string listed =
        ns::testing::run("identify-im6.q16 -format '%[label]|%X|%Y|%w|%h\\n' '" + psd + "' 2>/dev/null");
    ASSERT_EQ(listed, "|+0|+0|200|100\nRed|+10|+20|40|30\nGreen|+60|+30|50|20\nBlue|+120|+50|30|30\n");
    std::string described = tool("psd_describe.py", "'" + psd + "' '" + dir / "out" + "'", &status);
    ASSERT_EQ(status, 0) << described;

    ns::ErrorPtr error;
    auto composite = VoruzaPSDComposite::compositeWithPath(dir / "out", &error);
    ASSERT_TRUE(composite) << error->description();
    auto preview = VoruzaPSDPreview::psdPreviewFromFile(dir / "out/preview.json", "im.psd", &error);
    ASSERT_TRUE(preview) << error->description();
    EXPECT_EQ(composite->psdHref(), "/im.psd");
    EXPECT_EQ(composite->current()->bounds(), cg::Rect(0, 0, 200, 100));
    EXPECT_EQ(preview->bounds(), cg::Rect(0, 0, 200, 100));

    struct Expected {
        const char* name;
        cg::Rect bounds;
        long mode;
    };
    // The rectangles repeat the command above: Red is 40x30 at +10+20, hence x 10, y 20, width 40,
    // height 30. Blue was composed with Multiply and is expected as mode 3, the others as 0.
    const Expected expected[] = {{"Red", cg::Rect(10, 20, 40, 30), 0},
                                 {"Green", cg::Rect(60, 30, 50, 20), 0},
                                 {"Blue", cg::Rect(120, 50, 30, 30), 3}};
    auto layers = composite->current()->getLayersOf(nullptr);
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->size(), 3u);
    ASSERT_EQ(preview->layerNodes()->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& layer = (*layers)[i];
        const auto& node = (*preview->layerNodes())[i];
        EXPECT_EQ(layer->name(), expected[i].name);
        EXPECT_EQ(layer->bounds(), expected[i].bounds);
        EXPECT_EQ(layer->pixelLayerBounds(), expected[i].bounds);
        EXPECT_EQ(layer->blendMode(), expected[i].mode);
        EXPECT_EQ(layer->blendOpacity(), 100);
        EXPECT_TRUE(composite->current()->layerIsVisible(*layer, nullptr));
        EXPECT_EQ(node->name(), expected[i].name);
        EXPECT_EQ(node->bounds(), expected[i].bounds);
        // ImageMagick's listing has no ids to compare with, so this ties the two readers to one
        // another instead.
        EXPECT_EQ(node->layerId(), layer->layerId());
        EXPECT_TRUE(preview->layerIsVisible(*node));
        EXPECT_EQ(node->type(), VoruzaPSDPreviewLayerTypePixels);
    }
}

// GIMP's batch mode wrote tests/data/gimp-group.psd (tests/data/gimp_group_psd.scm): a background, a group holding
// a visible and a hidden layer, and a layer at opacity 30. psd_describe.py gives its manifest and preview, and our
// composite and preview report the names, nesting, offsets, sizes, visibility, opacity and modes GIMP wrote.
TEST(PSDPeers, AGimpPSDReadsAsItsMakerSays)
{
    TempDir dir;
    const std::string psd = PELLOC_TEST_DATA_DIR "/gimp-group.psd";
    int status = -1;
    std::string described = tool("psd_describe.py", "'" + psd + "' '" + dir / "out" + "'", &status);
    ASSERT_EQ(status, 0) << described;
    ns::ErrorPtr error;
    auto composite = VoruzaPSDComposite::compositeWithPath(dir / "out", &error);
    ASSERT_TRUE(composite) << error->description();
    auto preview = VoruzaPSDPreview::psdPreviewFromFile(dir / "out/preview.json", "gimp-group.psd", &error);
    ASSERT_TRUE(preview) << error->description();
    EXPECT_EQ(composite->current()->bounds(), cg::Rect(0, 0, 200, 100));

    struct Expected {
        const char* name;
        cg::Rect bounds;
        bool visible;
        double opacity;
        int previewType;
    };
    // Folder is expected with the bounds of its visible member Inner; the hidden member at x 120
    // does not widen it.
    const Expected top[] = {{"Background", cg::Rect(0, 0, 200, 100), true, 100, VoruzaPSDPreviewLayerTypeBackground},
                            {"Folder", cg::Rect(10, 20, 40, 30), true, 100, VoruzaPSDPreviewLayerTypeGroup},
                            {"Faint", cg::Rect(60, 70, 50, 20), true, 30, VoruzaPSDPreviewLayerTypePixels}};
    const Expected members[] = {{"Hidden", cg::Rect(120, 50, 30, 30), false, 100, VoruzaPSDPreviewLayerTypePixels},
                                {"Inner", cg::Rect(10, 20, 40, 30), true, 100, VoruzaPSDPreviewLayerTypePixels}};
    // Runs on one level of the tree at a time. The auto parameter takes the table as an array
    // reference, so std::size gives 3 for the top level and 2 for the group. A size mismatch
    // returns from the lambda before the loop can index past the shorter list.
    auto check = [&](const std::vector<VoruzaPSDCompositeBranch::LayerPtr>& layers,
                     const std::vector<VoruzaPSDPreviewLayerNode::Ptr>& nodes, const auto& expected) {
        ASSERT_EQ(layers.size(), std::size(expected));
        ASSERT_EQ(nodes.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(layers[i]->name(), expected[i].name);
            EXPECT_EQ(layers[i]->bounds(), expected[i].bounds);
            EXPECT_EQ(layers[i]->visible(), expected[i].visible);
            EXPECT_EQ(layers[i]->blendOpacity(), expected[i].opacity);
            EXPECT_EQ(layers[i]->blendMode(), 0);
            // Composite and preview have separate type constants, so what is compared is whether
            // both call the layer a group.
            EXPECT_EQ(layers[i]->type() == VoruzaPSDLayerTypeGroup,
                      expected[i].previewType == VoruzaPSDPreviewLayerTypeGroup);
            EXPECT_EQ(nodes[i]->name(), expected[i].name);
            EXPECT_EQ(nodes[i]->bounds(), expected[i].bounds);
            EXPECT_EQ(nodes[i]->visible(), expected[i].visible);
            EXPECT_EQ(nodes[i]->type(), expected[i].previewType);
            EXPECT_EQ(nodes[i]->layerId(), layers[i]->layerId());
        }
    };
    auto layers = composite->current()->getLayersOf(nullptr);
    ASSERT_TRUE(layers && preview->layerNodes());
    check(*layers, *preview->layerNodes(), top);
    // Index 1 is Folder in the table above. Passing a layer gives its members, where nullptr gave
    // the top level.
    auto inside = composite->current()->getLayersOf((*layers)[1].get());
    ASSERT_TRUE(inside && (*preview->layerNodes())[1]->layerNodes());
    check(*inside, *(*preview->layerNodes())[1]->layerNodes(), members);
}
