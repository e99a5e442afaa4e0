/*
 * Builds PSD composites through a mutable branch and compares them with what the class itself,
 * Python and outside image programs make of them. A shared builder leaves an uncommitted
 * seven-layer document in a temporary folder; three of the four tests commit it first, because
 * their readers work from the files on disk. From there the manifest is parsed as plain JSON, the
 * folder is loaded into a second composite, or it is converted to a PSD and opened elsewhere.
 * Layer ids, names, offsets and sizes are repeated as literals in those tests, so a change to the
 * builder must be carried into their expected values.
 */
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/files/FileManager.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

using namespace psdtest;

namespace {

using MutableLayer = VoruzaPSDMutableLayerNode::MutablePtr;

// The document the tests share: a group holding one pixel layer, a pixel layer, a fill, a masked layer, one at
// opacity 50 in multiply, and a hidden one, in that order from the bottom.
struct Document {
    VoruzaPSDComposite::Ptr composite;
    // Each holds the node the branch returned last for that layer, not the one first passed in.
    MutableLayer group, inner, pixels, fill, masked, multiply, hidden;
};

// Nothing is committed here; callers do that before reading the folder. Ids follow the order of
// the addLayer calls: Group gets 3, Inner 5, then Pixels 6 up to Hidden 10. Adding or moving a
// layer therefore shifts the numbers the tests look up.
Document buildDocument(const TempDir& dir)
{
    Document d;
    // The tests reopen the composite under this same folder name, while the source PNGs are
    // written beside it, directly in the temporary folder.
    d.composite = VoruzaPSDComposite::compositeWithName("Doc.psd", dir / "composite", cg::Rect(0, 0, 2048, 1536));
    auto branch = d.composite->current();
    auto copy = VoruzaPSDFileHandoff::Copy;
    // All the pixel and mask updates below report into this one pointer, which is looked at once,
    // at the end.
    ns::ErrorPtr error;

    d.group =
        branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Group", VoruzaPSDLayerTypeGroup), nullptr);
    // The second argument is the parent: a null parent puts a layer at the top level, so this is
    // the only nested one, and shallow and recursive counts differ by it.
    d.inner = branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Inner", VoruzaPSDLayerTypePixels),
                               d.group.get());
    d.inner =
        branch->updatePixelsOf(*d.inner, {100, 120}, writePNG(dir / "inner.png", 40, 30, 200, 30, 30), copy, &error);
    d.pixels =
        branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Pixels", VoruzaPSDLayerTypePixels), nullptr);
    d.pixels =
        branch->updatePixelsOf(*d.pixels, {10, 20}, writePNG(dir / "pixels.png", 64, 48, 30, 200, 30), copy, &error);
    d.fill = branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Fill", VoruzaPSDLayerTypeFill), nullptr);
    // The setter works on the node held here; updateLayer then hands the changed node to the
    // branch. The opacity, mode and visibility changes below go the same way.
    d.fill->setFillColor(VoruzaPSDRGBColor(12, 34, 56));
    d.fill = branch->updateLayer(*d.fill);
    d.masked =
        branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Masked", VoruzaPSDLayerTypePixels), nullptr);
    d.masked =
        branch->updatePixelsOf(*d.masked, {300, 200}, writePNG(dir / "masked.png", 50, 40, 30, 30, 200), copy, &error);
    // Mask positions are in document coordinates, not relative to the layer. The layer's corner is
    // at 300,200, so this 20x10 mask starts 10 right of it and 5 below, inside the 50x40 pixels.
    d.masked =
        branch->updateMaskOf(*d.masked, {310, 205}, writePNG(dir / "mask.png", 20, 10, 255, 255, 255), copy, &error);
    d.multiply =
        branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Multiply", VoruzaPSDLayerTypePixels), nullptr);
    d.multiply = branch->updatePixelsOf(*d.multiply, {500, 400}, writePNG(dir / "multiply.png", 32, 16, 90, 90, 90),
                                        copy, &error);
    // Opacity is a percentage here, while a PSD stores 0 to 255: 50 comes back from psd-tools as
    // 128, from 127.5 rounded up. Mode 3 comes back as MULTIPLY.
    d.multiply->setBlendOpacity(50);
    d.multiply->setBlendMode(3);
    d.multiply = branch->updateLayer(*d.multiply);
    d.hidden =
        branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Hidden", VoruzaPSDLayerTypePixels), nullptr);
    d.hidden =
        branch->updatePixelsOf(*d.hidden, {0, 0}, writePNG(dir / "hidden.png", 16, 16, 250, 250, 0), copy, &error);
    d.hidden->setVisible(false);
    d.hidden = branch->updateLayer(*d.hidden);
    // EXPECT rather than ASSERT, since googletest's ASSERT macros return without a value and so
    // can't be used in a function that returns a Document.
    EXPECT_FALSE(error) << (error ? error->description() : "");
    return d;
}

} // namespace

TEST(PSDComposite, ANewCompositeIsVersionedBoundedAndUnmodified)
{
    TempDir dir;
    auto composite = VoruzaPSDComposite::compositeWithName("Doc", dir / "c", cg::Rect(0, 0, 2048, 1536));
    ASSERT_TRUE(composite);
    auto dcx = composite->dcxComposite();
    EXPECT_EQ(dcx->href(), "assets/psd/" + *dcx->compositeId());
    auto branch = composite->current();
    EXPECT_EQ(branch->mutableDcxBranch()->valueForKey("psd#version"), ns::Value("1.0"));
    EXPECT_EQ(branch->bounds(), cg::Rect(0, 0, 2048, 1536));
    // Setting the version and the bounds at creation does not count as a modification.
    EXPECT_EQ(branch->mutableDcxBranch()->compositeState(), "unmodified");
    EXPECT_EQ(branch->mutableDcxBranch()->type(), "application/vnd.voruza.psd+dcx");
    // With no layers the result is itself false, not an empty list, so callers test it before
    // using it.
    EXPECT_FALSE(branch->getLayersOf(nullptr));
    EXPECT_EQ(branch->countLayerComps(), 0);
    // The first layer added takes this number, which is why the shared document starts at layer-3.
    EXPECT_EQ(branch->nextLayerId(), 3u);
}

// What python3's json reads of the committed manifest: the format's fixed values, node ids from layer-3, and no
// default stored anywhere.
TEST(PSDComposite, CommitsAManifestThatStoresNoDefaults)
{
    TempDir dir;
    Document d = buildDocument(dir);
    ns::ErrorPtr error;
    ASSERT_TRUE(d.composite->commitChangesWithError(&error)) << error->description();
    // The walk goes depth first, so Inner's id follows its group's. Defaults are gathered in a
    // list instead of asserted, so one run names every offending node. A failed assert stops the
    // script before it prints, and the comparison below then fails too.
    std::string out = python(dir, R"PY(
import json, os, sys
m = json.load(open(os.path.join(sys.argv[1], 'manifest')))
assert m['psd#version'] == '1.0', m['psd#version']
assert m['psd#bounds'] == {'left': 0, 'top': 0, 'right': 2048, 'bottom': 1536}, m['psd#bounds']
assert m['type'] == 'application/vnd.voruza.psd+dcx'
layers = [c for c in m['children'] if c['id'] == 'layers'][0]
ids, problems = [], []
def walk(nodes):
    for n in nodes:
        ids.append(n['id'])
        if n.get('psd#visible', False) is not False: problems.append(n['id'] + ' visible')
        b = n.get('psd#blendOptions')
        if b is not None:
            if not b: problems.append(n['id'] + ' empty blend')
            if b.get('mode') == 'normal': problems.append(n['id'] + ' normal')
            if b.get('opacity') == 100: problems.append(n['id'] + ' opacity')
        k = n.get('psd#pixelMask')
        if k is not None:
            if k.get('linked', False) or k.get('enabled', False): problems.append(n['id'] + ' mask flag')
            if k.get('density') == 100 or k.get('feather') == 0: problems.append(n['id'] + ' mask value')
        walk(n.get('children', []))
walk(layers['children'])
print(ids)
print(problems)
print([n['name'] for n in layers['children']])
)PY",
                             "'" + dir / "composite" + "'");
    // The ids cover all seven nodes, but the names only the six at the top level, so Inner is
    // absent from the last line. The empty list in the middle means no stored default was found.
    EXPECT_EQ(out, "['layer-3', 'layer-5', 'layer-6', 'layer-7', 'layer-8', 'layer-9', 'layer-10']\n[]\n"
                   "['Group', 'Pixels', 'Fill', 'Masked', 'Multiply', 'Hidden']\n");
}

// Reloaded from its folder, the composite answers as it did before the commit, and each PNG that libpng reads
// has the size of its layer's pixel or mask bounds.
TEST(PSDComposite, ReloadedFromItsFolderEveryQueryAgrees)
{
    TempDir dir;
    Document d = buildDocument(dir);
    ns::ErrorPtr error;
    ASSERT_TRUE(d.composite->commitChangesWithError(&error));
    auto loaded = VoruzaPSDComposite::compositeWithPath(dir / "composite", &error);
    ASSERT_TRUE(loaded) << error->description();
    // The same checks run on the composite still in memory and on the reloaded one, so a value
    // lost in saving or loading fails only under the "loaded" trace.
    for (auto* composite : {d.composite.get(), loaded.get()}) {
        SCOPED_TRACE(composite == loaded.get() ? "loaded" : "built");
        auto branch = composite->current();
        EXPECT_EQ(branch->bounds(), cg::Rect(0, 0, 2048, 1536));
        EXPECT_EQ(branch->name(), "Doc.psd");
        auto top = branch->getLayersOf(nullptr);
        ASSERT_TRUE(top);
        ASSERT_EQ(top->size(), 6u);
        // Lookups take the bare number of the manifest id: 3 finds layer-3.
        auto group = branch->getLayer(3);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->type(), VoruzaPSDLayerTypeGroup);
        EXPECT_EQ(branch->getLayersOf(group.get())->at(0)->name(), "Inner");
        // Pixels, Masked, Multiply and Hidden make four; the fill and the group are of other
        // types. The recursive count adds Inner and gives five.
        EXPECT_EQ(branch->countNodesOf(nullptr, VoruzaPSDLayerTypePixels, VoruzaPSDRecursion::Shallow), 4);
        EXPECT_EQ(branch->countNodesOf(nullptr, VoruzaPSDLayerTypePixels, VoruzaPSDRecursion::Recursive), 5);
        EXPECT_EQ(branch->countLayerPixelsOf(nullptr, VoruzaPSDLayerTypePixels, VoruzaPSDRecursion::Recursive), 5);
        EXPECT_EQ(branch->countLayerMasksOf(nullptr, VoruzaPSDLayerTypePixels, VoruzaPSDRecursion::Recursive), 1);
        auto multiply = branch->getLayer(9);
        EXPECT_EQ(multiply->blendMode(), 3);
        EXPECT_EQ(multiply->blendOpacity(), 50);
        EXPECT_FALSE(branch->getLayer(10)->visible());
        EXPECT_TRUE(branch->getLayer(6)->visible());
        auto fill = branch->getLayer(7)->fillColor();
        ASSERT_TRUE(fill);
        EXPECT_EQ(*fill, VoruzaPSDRGBColor(12, 34, 56));
        auto masked = branch->getLayer(8);
        EXPECT_TRUE(masked->hasPixelMask());
        EXPECT_EQ(masked->pixelMaskBounds(), cg::Rect(310, 205, 20, 10));
        // One past Hidden's 10, the highest id in use; the reloaded composite must go on from
        // there and not start again at 3.
        EXPECT_EQ(branch->nextLayerId(), 11u);
        // Layers have no bounds of their own until the image service writes them.
        EXPECT_FALSE(branch->layerIsVisible(*branch->getLayer(6), nullptr));
        for (const auto& layer : *top) {
            // The group and the fill were given no PNG, so there is no file to decode for them.
            if (!branch->hasPixelsPathOf(*layer))
                continue;
            auto path = branch->getPixelsPathOf(*layer, &error);
            ASSERT_TRUE(path);
            cg::Image png = cg::decodeImageFile(*path);
            // The inner parentheses keep the comma between the braces from splitting the macro's
            // arguments, and the casts are there because brace initialization refuses to narrow an
            // integer to a double.
            EXPECT_EQ((cg::Size{double(png.width()), double(png.height())}), layer->pixelLayerBounds().size)
                << *layer->name();
        }
        auto mask = cg::decodeImageFile(*branch->getMaskPathOf(*masked, &error));
        EXPECT_EQ((cg::Size{double(mask.width()), double(mask.height())}), masked->pixelMaskBounds().size);
    }
}

// psd-tools writes the PSD from our committed folder; ImageMagick lists its pixel layers in our order with our
// names, offsets and sizes, and psd-tools reads back the group, the fill colour, the opacity, the mode and the
// hidden flag.
TEST(PSDComposite, OurCompositeBecomesARealPSD)
{
    TempDir dir;
    Document d = buildDocument(dir);
    ns::ErrorPtr error;
    ASSERT_TRUE(d.composite->commitChangesWithError(&error));
    // Starts as a failure value, so only a status of 0 written by the call passes the check.
    int status = -1;
    std::string made = tool("composite_to_psd.py", "'" + dir / "composite" + "' '" + dir / "doc.psd" + "'", &status);
    ASSERT_EQ(status, 0) << made;
    std::string listed =
        ns::testing::run("identify-im6.q16 -format '%[label]|%X|%Y|%w|%h\\n' '" + dir / "doc.psd" + "' 2>/dev/null");
    // Rows run from the bottom layer up. The group and the fill have no pixels of their own and so
    // have no row, leaving five after the merged image, whose label is empty.
    EXPECT_EQ(listed, "|+0|+0|2048|1536\n" // the merged image comes first
                      "Inner|+100|+120|40|30\nPixels|+10|+20|64|48\nMasked|+300|+200|50|40\n"
                      "Multiply|+500|+400|32|16\nHidden|+0|+0|16|16\n");
    std::string read = python(dir, R"PY(
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
for layer in psd.descendants():
    extra = ''
    if layer.kind == 'solidcolorfill':
        extra = ' %d,%d,%d' % tuple(int(layer.data[k]) for k in (b'Rd  ', b'Grn ', b'Bl  '))
    if layer.mask is not None:
        extra = ' mask %d,%d %dx%d' % (layer.mask.left, layer.mask.top, layer.mask.width, layer.mask.height)
    print(layer.name, layer.kind, layer.layer_id, layer.visible, layer.opacity, layer.blend_mode.name + extra)
)PY",
                              "'" + dir / "doc.psd" + "'");
    // The layer ids survive the conversion, with 3 for Group and 5 for Inner as in the manifest.
    // The number after the visible flag is the opacity from 0 to 255.
    EXPECT_EQ(read, "Group group 3 True 255 NORMAL\n"
                    "Inner pixel 5 True 255 NORMAL\n"
                    "Pixels pixel 6 True 255 NORMAL\n"
                    "Fill solidcolorfill 7 True 255 NORMAL 12,34,56\n"
                    "Masked pixel 8 True 255 NORMAL mask 310,205 20x10\n"
                    "Multiply pixel 9 True 128 MULTIPLY\n"
                    "Hidden pixel 10 False 255 NORMAL\n");

    // GIMP's batch mode opens it with the same seven layers.
    const std::string gimp = dir / "gimp";
    // One call creates both the working folder and a private home inside it, so GIMP keeps its
    // profile there and does not touch the user's own.
    std::filesystem::create_directories(gimp + "/home");
    std::filesystem::copy_file(dir / "doc.psd", gimp + "/in.psd");
    std::filesystem::copy_file(PELLOC_TEST_DATA_DIR "/gimp_count_layers.scm", gimp + "/gimp_count_layers.scm");
    // The cd lets the script be loaded by its bare name. The second batch command quits GIMP,
    // which would otherwise keep running after the first and block the test.
    std::string opened = ns::testing::run("cd '" + gimp + "' && HOME='" + gimp +
                                              "/home' gimp -i -b '(load \"gimp_count_layers.scm\")' "
                                              "-b '(gimp-quit 0)' 2>&1",
                                          &status);
    // The group counts as a layer here: itself, Inner and the five others make seven. The
    // program's output is shown only when the count differs.
    EXPECT_EQ(readFile(gimp + "/count.txt"), "7") << opened;
}
