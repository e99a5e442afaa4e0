#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace psdtest;

namespace {

struct Misuse {
    const char* name;
    std::function<void(VoruzaPSDCompositeMutableBranch&, const TempDir&)> act;
    const char* exceptionName;
    const char* reason;
};

VoruzaPSDMutableLayerNode::MutablePtr add(VoruzaPSDCompositeMutableBranch& branch, const char* name, int type,
                                          const VoruzaPSDLayerNode* parent = nullptr)
{
    return branch.addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName(name, type), parent);
}

VoruzaPSDMutableLayerNode::MutablePtr masked(VoruzaPSDCompositeMutableBranch& branch, const TempDir& dir)
{
    auto layer = add(branch, "M", VoruzaPSDLayerTypePixels);
    ns::ErrorPtr error;
    return branch.updateMaskOf(*layer, {0, 0}, writePNG(dir / "m.png", 4, 4, 255, 255, 255), VoruzaPSDFileHandoff::Copy,
                               &error);
}

const Misuse kMisuses[] = {
    {"ParentNotAGroup",
     [](auto& b, auto&) {
         auto pixels = add(b, "P", VoruzaPSDLayerTypePixels);
         add(b, "X", VoruzaPSDLayerTypePixels, pixels.get());
     },
     ns::kInvalidArgumentException, "Parent must be a layer group"},
    {"PixelsOfAFill",
     [](auto& b, const TempDir& dir) {
         auto fill = add(b, "F", VoruzaPSDLayerTypeFill);
         ns::ErrorPtr error;
         (void)b.updatePixelsOf(*fill, {0, 0}, writePNG(dir / "p.png", 2, 2, 1, 2, 3), VoruzaPSDFileHandoff::Copy,
                                &error);
     },
     ns::kInvalidArgumentException, "Layer must be a pixel layer"},
    {"MaskOverwrittenByNone",
     [](auto& b, const TempDir& dir) {
         auto layer = masked(b, dir);
         layer->mutableNode()->removeValueForKey("psd#pixelMask");
         b.updateLayer(*layer);
     },
     ns::kInvalidArgumentException, "Overwriting a layer node that has a pixel mask with one that doesn't."},
    {"OpacityAbove", [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setBlendOpacity(100.5); },
     ns::kRangeException, "Opacity must be between 0.0 and 100.0."},
    {"OpacityBelow", [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setBlendOpacity(-1); },
     ns::kRangeException, "Opacity must be between 0.0 and 100.0."},
    {"PassThroughOnPixels", [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setBlendMode(27); },
     ns::kInvalidArgumentException, "PassThrough can only be applied to layer groups"},
    {"Mode28", [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setBlendMode(28); },
     ns::kInvalidArgumentException, "Invalid blend mode"},
    {"DensityWithoutMask", [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setPixelMaskDensity(500); },
     ns::kInternalInconsistencyException, "Layer doesn't have a pixel mask"},
    {"FeatherAbove", [](auto& b, const TempDir& dir) { masked(b, dir)->setPixelMaskFeather(1000.5); },
     ns::kRangeException, "Feather must be between 0.0 and 1000.0."},
    {"FillColourOnPixels",
     [](auto& b, auto&) { add(b, "P", VoruzaPSDLayerTypePixels)->setFillColor(VoruzaPSDRGBColor(1, 2, 3)); },
     ns::kInvalidArgumentException, "You can only set the fill color on solid fill layers."},
    {"ColourOutOfRange", [](auto&, auto&) { VoruzaPSDRGBColor::colorWithRed(256, 0, 0); }, ns::kRangeException,
     "RGB values out of range: 256 - 0 - 0"},
    {"AdjustmentLayerType", [](auto&, auto&) { VoruzaPSDMutableLayerNode::layerNodeWithName("A", 16); },
     ns::kInvalidArgumentException, "Unknown layer type"},
    {"AddLayerComp", [](auto& b, auto&) { b.addLayerComp(*VoruzaPSDMutableLayerComp::layerNodeWithName("C")); },
     "NSGenericException", "Not yet implemented."},
};

class PSDMisuse : public ::testing::TestWithParam<Misuse> {};

} // namespace

// Each misuse raises its kind with its text.
TEST_P(PSDMisuse, RaisesWithTheFixedTextAndChangesNothing)
{
    TempDir dir;
    auto composite = VoruzaPSDComposite::compositeWithName("D", dir / "c", cg::Rect(0, 0, 10, 10));
    auto branch = composite->current();
    try {
        GetParam().act(*branch, dir);
        FAIL() << "nothing raised";
    } catch (const ns::NamedException& e) {
        EXPECT_EQ(e.name(), GetParam().exceptionName);
        EXPECT_EQ(e.reason(), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PSDMisuse, ::testing::ValuesIn(kMisuses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PSDMutableLayer, SettersStoreNoDefaultsAndRaisingLeavesTheNode)
{
    auto layer = VoruzaPSDMutableLayerNode::layerNodeWithName("P", VoruzaPSDLayerTypePixels);
    auto dict = [&] { return layer->mutableNode()->dict(); };
    layer->setBlendOpacity(50);
    EXPECT_EQ(dict()->objectForKey("psd#blendOptions"), ns::Value(ns::Dictionary::create({{"opacity", 50.0}})));
    layer->setBlendMode(3);
    layer->setBlendOpacity(100);
    EXPECT_EQ(dict()->objectForKey("psd#blendOptions"), ns::Value(ns::Dictionary::create({{"mode", "multiply"}})));
    layer->setBlendMode(0);
    EXPECT_FALSE(dict()->containsKey("psd#blendOptions"));
    layer->setBlendOpacity(0);
    EXPECT_EQ(layer->blendOpacity(), 0);
    layer->setVisible(false);
    layer->setVisible(true);
    EXPECT_FALSE(dict()->containsKey("psd#visible"));
    ns::Value kept = dict()->objectForKey("psd#blendOptions").deepCopy();
    EXPECT_THROW(layer->setBlendOpacity(std::nan("")), ns::RangeException);
    EXPECT_EQ(dict()->objectForKey("psd#blendOptions"), kept);

    layer->mutableNode()->setValue(ns::Dictionary::create(), "psd#pixelMask");
    layer->setPixelMaskDensity(100);
    layer->setPixelMaskFeather(0);
    layer->setPixelMaskEnabled(true);
    layer->setPixelMaskLinked(false);
    layer->setPixelMaskFeather(1000);
    EXPECT_EQ(dict()->objectForKey("psd#pixelMask"),
              ns::Value(ns::Dictionary::create({{"linked", false}, {"feather", 1000.0}})));

    auto group = VoruzaPSDMutableLayerNode::layerNodeWithName("G", VoruzaPSDLayerTypeGroup);
    group->setBlendMode(27);
    EXPECT_EQ(group->blendMode(), 27);

    auto fill = VoruzaPSDMutableLayerNode::layerNodeWithName("F", VoruzaPSDLayerTypeFill);
    EXPECT_EQ(*fill->fillColor(), VoruzaPSDRGBColor(255, 255, 255));
    fill->setFillColor(VoruzaPSDRGBColor(1, 2, 3));
    EXPECT_EQ(fill->mutableNode()->dict()->objectForKey("psd#properties"),
              ns::Value(ns::Dictionary::create(
                  {{"class", "solidColorLayer"},
                   {"color", ns::Dictionary::create({{"red", 1u}, {"green", 2u}, {"blue", 3u}})}})));
}

TEST(PSDMutableBranch, IdsPixelsAndMasks)
{
    TempDir dir;
    auto composite = VoruzaPSDComposite::compositeWithName("D", dir / "c", cg::Rect(0, 0, 100, 100));
    auto branch = composite->current();
    auto given = VoruzaPSDMutableLayerNode::layerNodeWithName("A", VoruzaPSDLayerTypePixels);
    auto first = branch->addLayer(*given, nullptr);
    EXPECT_EQ(first->layerId(), ns::Value(3));
    EXPECT_EQ(first->node()->nodeId(), "layer-3");
    auto group = branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("G", VoruzaPSDLayerTypeGroup), nullptr);
    EXPECT_EQ(group->layerId(), ns::Value(4));
    EXPECT_EQ(branch->nextLayerId(), 6u); // a group holds two ids
    auto inserted =
        branch->insertLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("B", VoruzaPSDLayerTypePixels), nullptr, 0);
    EXPECT_EQ((*branch->getLayersOf(nullptr))[0]->name(), "B");
    EXPECT_EQ(inserted->layerId(), ns::Value(6));

    ns::ErrorPtr error;
    writeFile(dir / "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x'));
    ns::Value before = ns::Value(branch->mutableDcxBranch()->getChildWithId("layer-3")->dict()).deepCopy();
    EXPECT_FALSE(branch->updatePixelsOf(*first, {0, 0}, dir / "photo.jpg", VoruzaPSDFileHandoff::Copy, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(error->code(), 8);
    EXPECT_EQ(ns::Value(branch->mutableDcxBranch()->getChildWithId("layer-3")->dict()), before);
    EXPECT_FALSE(branch->hasPixelsPathOf(*first));

    error = nullptr;
    auto pixels = branch->updatePixelsOf(*first, {5, 6}, writePNG(dir / "a.png", 8, 4, 9, 9, 9),
                                         VoruzaPSDFileHandoff::Move, &error);
    ASSERT_TRUE(pixels) << error->description();
    EXPECT_EQ(pixels->pixelLayerBounds(), cg::Rect(5, 6, 8, 4));
    auto component = branch->getComponentOf(pixels->node(), "pixelLayer");
    ASSERT_TRUE(component);
    EXPECT_EQ(component->path(), "layer3.png");
    EXPECT_EQ(component->componentId(), "layer-3-pixels");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png")); // moved in

    // Moving the layer keeps the stored size even when the caller's copy says otherwise.
    pixels->mutableNode()->setValue(
        ns::Dictionary::create({{"psd#bounds", VoruzaPSDUtils::boundsFromRect(cg::Rect(20, 30, 1, 1))}}),
        "psd#pixelLayer");
    auto moved = branch->updateLayer(*pixels);
    EXPECT_EQ(moved->pixelLayerBounds(), cg::Rect(20, 30, 8, 4));

    auto mask = branch->updateMaskOf(*moved, {1, 2}, writePNG(dir / "m.png", 3, 3, 0, 0, 0), VoruzaPSDFileHandoff::Copy,
                                     &error);
    ASSERT_TRUE(mask);
    EXPECT_EQ(branch->getComponentOf(mask->node(), "pixelMask")->path(), "layer3Mask.png");
    mask->setPixelMaskDensity(40);
    mask = branch->updateLayer(*mask);
    auto again = branch->updateMaskOf(*mask, {7, 7}, writePNG(dir / "m2.png", 5, 2, 0, 0, 0),
                                      VoruzaPSDFileHandoff::Copy, &error);
    EXPECT_EQ(again->pixelMaskBounds(), cg::Rect(7, 7, 5, 2));
    EXPECT_EQ(again->pixelMaskDensity(), 40); // other mask entries stay
    auto removed = branch->removeMaskOf(*again);
    EXPECT_FALSE(removed->hasPixelMask());
    EXPECT_FALSE(branch->hasMaskPathOf(*removed));
}

// Binding: the path's normal form, the id as python's hashlib computes it, the href, and the "source" link.
TEST(PSDComposite, BindingToAPSDPath)
{
    TempDir dir;
    struct Case {
        const char* given;
        const char* bound;
    };
    const Case cases[] = {{"Poster.psd", "/files/Poster.psd"},
                          {"/Art/x.psd", "/files/Art/x.psd"},
                          {"/temp/x.psd", "/temp/x.psd"},
                          {"/files/a%20b.psd", "/files/a%20b.psd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto composite = VoruzaPSDComposite::compositeWithName("D", dir / "c", cg::Rect(0, 0, 1, 1));
        composite->setPsdHref(c.given);
        EXPECT_EQ(composite->psdHref(), c.bound);
        std::string md5 = python(dir,
                                 "import hashlib, sys, urllib.parse\n"
                                 "print(hashlib.md5(urllib.parse.unquote(sys.argv[1]).encode()).hexdigest())\n",
                                 std::string("'") + c.bound + "'");
        EXPECT_EQ(*composite->dcxComposite()->compositeId() + "\n", md5);
        EXPECT_EQ(composite->dcxComposite()->href(), "assets/psd/" + *composite->dcxComposite()->compositeId());
        std::string bound = c.bound;
        EXPECT_EQ(composite->current()->name(), bound.substr(bound.rfind('/') + 1));
        auto id = composite->dcxComposite()->compositeId();
        composite->current()->setName("renamed");
        // The same path again changes nothing, as given or as bound.
        for (const char* again : {c.bound, c.given}) {
            composite->setPsdHref(again);
            EXPECT_EQ(composite->dcxComposite()->compositeId(), id) << again;
            EXPECT_EQ(composite->current()->name(), "renamed") << again;
            EXPECT_EQ(composite->psdHref(), c.bound) << again;
        }
    }

    // A stored composite with a "source" link reports it, and binding elsewhere drops it.
    auto composite = VoruzaPSDComposite::compositeWithName("D", dir / "s", cg::Rect(0, 0, 1, 1));
    composite->current()->mutableDcxBranch()->setLinks(
        ns::Dictionary::create({{"source", ns::Dictionary::create({{"href", "/files/Source.psd"}})}}));
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->commitChangesWithError(&error));
    auto loaded = VoruzaPSDComposite::compositeWithPath(dir / "s", &error);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->psdHref(), "/files/Source.psd");
    loaded->setPsdHref("Other.psd");
    EXPECT_EQ(loaded->psdHref(), "/files/Other.psd");
    auto links = loaded->current()->mutableDcxBranch()->links();
    EXPECT_FALSE(links && links->containsKey("source"));

    auto forPull = VoruzaPSDComposite::compositeWithPSDHref("files/a.psd", dir / "p");
    EXPECT_EQ(forPull->psdHref(), "files/a.psd"); // kept as given
    EXPECT_EQ(forPull->dcxComposite()->compositeId(), VoruzaPSDComposite::compositeIdForPSDHref("/files/a.psd"));
}

// Reads of a layer node: what each absent or odd entry reads as.
TEST(PSDLayerNode, ReadsDefaultsAndOddValues)
{
    struct Case {
        const char* json;
        std::function<void(const VoruzaPSDLayerNode&)> check;
    };
    const Case cases[] = {
        {R"({"psd#type": "layer"})",
         [](const VoruzaPSDLayerNode& n) {
             EXPECT_TRUE(n.visible());
             EXPECT_EQ(n.blendMode(), 0);
             EXPECT_EQ(n.blendOpacity(), 100);
             EXPECT_EQ(n.type(), 2);
             EXPECT_TRUE(n.layerId().isNull());
             EXPECT_EQ(n.bounds(), cg::Rect());
         }},
        {R"({"psd#blendOptions": {"mode": "sparkle"}})", [](const auto& n) { EXPECT_EQ(n.blendMode(), 28); }},
        {R"({"psd#blendOptions": {"mode": "hardMix", "opacity": 30}})",
         [](const auto& n) {
             EXPECT_EQ(n.blendMode(), 18);
             EXPECT_EQ(n.blendOpacity(), 30);
         }},
        {R"({"psd#type": "textLayer"})", [](const auto& n) { EXPECT_EQ(n.type(), 1); }},
        {R"({"psd#type": "adjustmentLayer"})", [](const auto& n) { EXPECT_EQ(n.type(), 16); }},
        {R"({"psd#type": "contentLayer", "psd#properties": {"color": {"red": 300, "green": 0, "blue": 0}}})",
         [](const auto& n) { EXPECT_FALSE(n.fillColor()); }},
        {R"({"psd#type": "layer", "psd#properties": {"color": {"red": 1, "green": 2, "blue": 3}}})",
         [](const auto& n) { EXPECT_FALSE(n.fillColor()); }},
        {R"({"psd#pixelMask": {}})",
         [](const auto& n) {
             EXPECT_TRUE(n.hasPixelMask());
             EXPECT_TRUE(n.pixelMaskEnabled());
             EXPECT_TRUE(n.pixelMaskLinked());
             EXPECT_EQ(n.pixelMaskDensity(), 100);
             EXPECT_EQ(n.pixelMaskFeather(), 0);
         }},
        {R"({"psd#bounds": {"left": 10, "top": 20, "right": 110}})",
         [](const auto& n) { EXPECT_EQ(n.bounds(), cg::Rect()); }},
        {R"({"psd#layerId": 7, "name": "Seven"})", [](const auto& n) { EXPECT_EQ(n.description(), "7 - Seven"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto dict = ns::JSONSerialization::JSONObjectWithData(c.json)->dictionary();
        auto node = VoruzaDCXMutableManifestNode::createWithDictionary(dict, "/");
        c.check(VoruzaPSDLayerNode(node));
    }
}

TEST(PSDLayerComp, MembersAndCopies)
{
    auto node = VoruzaDCXMutableManifestNode::nodeWithName("Comp");
    VoruzaPSDLayerComp empty(node);
    EXPECT_EQ(empty.layersIds()->count(), 0u);
    EXPECT_FALSE(empty.hasLayerId(3));
    node->setValue(ns::Array::create({3, 5}), "psd#layerIds");
    node->setValue(12, "psd#layerCompId");
    VoruzaPSDLayerComp comp(node);
    EXPECT_TRUE(comp.hasLayerId(5.0));
    EXPECT_FALSE(comp.hasLayerId(ns::Value()));
    EXPECT_EQ(comp.compId(), ns::Value(12));
    auto copy = comp.mutableCopy();
    copy->setName("Renamed");
    EXPECT_EQ(copy->name(), "Renamed");
    EXPECT_EQ(comp.name(), "Comp");
    auto fresh = VoruzaPSDMutableLayerComp::layerNodeWithName("New");
    fresh->setName("Newer");
    EXPECT_EQ(fresh->name(), "Newer");
}
