#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/PackageTestSupport.h"

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaSelection.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryConstants.h"

#include <cmath>

namespace {

using namespace assetstest;

ns::Value object(std::initializer_list<std::pair<const std::string, ns::Value>> members)
{
    return ns::Value(ns::Dictionary::create(members));
}

ns::DictionaryPtr values(std::initializer_list<std::pair<const std::string, ns::Value>> members)
{
    return ns::Dictionary::create(members);
}

ns::Value colorData(const std::string& mode, ns::Value value)
{
    return object({{"type", "process"}, {"mode", mode}, {"value", std::move(value)}, {"alpha", 0.5}});
}

ns::Value rgb(double r, double g, double b)
{
    return object({{"r", r}, {"g", g}, {"b", b}});
}

std::string hexOf(const cg::Color& c)
{
    const auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return ns::format("#%02X%02X%02X", {channel(c.red), channel(c.green), channel(c.blue)});
}

class LibraryTest : public CloudAssetsTest {
protected:
    std::shared_ptr<VoruzaAssetLibrary> libraryAt(const std::string& href)
    {
        auto collection = VoruzaStorageResourceCollection::collectionFromHref(href);
        collection->setCloud(cloud);
        auto library = VoruzaAssetLibrary::initWithResourceCollection(collection, nullptr);
        library->setCloud(cloud);
        return library;
    }

    // A colour element whose data child holds `data`, and a rendition child when given.
    void colour(ManifestWriter& writer, const std::string& id, std::optional<std::string> name, ns::Value data,
                std::optional<ns::Value> rendition = std::nullopt)
    {
        auto node =
            writer.child(id, name, nullptr, std::nullopt, values({{"type", VoruzaDesignLibraryColorElementType}}));
        writer.child(id + "-data", std::nullopt, node, std::nullopt,
                     values({{"type", "application/vnd.voruza.color+json"}, {"color#data", std::move(data)}}));
        if (rendition)
            writer.child(id + "-rendition", std::string("swatch"), node, std::nullopt,
                         values({{"library#rel", "rendition"}, {"color#data", *rendition}}));
    }

    // A rendered element with a primary file and, unless `renditionType` is empty, a rendition of that type.
    ManifestWriter::NodePtr rendered(ManifestWriter& writer, const std::string& id, const char* type,
                                     const std::string& renditionType = "image/png", bool primary = true)
    {
        auto node = writer.child(id, "Element " + id, nullptr, std::nullopt, values({{"type", type}}));
        if (primary)
            writer.component(node, id + "-main", "primary", "image/jpeg", values({{"width", 4096}, {"height", 3072}}));
        if (!renditionType.empty())
            writer.component(node, id + "-pic", "rendition", renditionType,
                             values({{"name", "pic " + id}, {"width", 300}, {"height", 200}}));
        return node;
    }
};

TEST_F(LibraryTest, TheElementsOfAllSixKindsComeFromTheManifestByTheirRules)
{
    ManifestWriter writer("Swatches", "application/vnd.voruza.library+dcx", "c-lib");
    colour(writer, "orange", std::nullopt, colorData("rgb", rgb(255, 128, 0)));
    colour(writer, "grey", std::string("Grey"), colorData("gray", ns::Value(25)));
    colour(writer, "cmyk-shown", std::nullopt, colorData("cmyk", object({{"c", 1}})), colorData("rgb", rgb(0, 0, 255)));
    colour(writer, "cmyk-bare", std::nullopt, colorData("cmyk", object({{"c", 1}})));
    colour(writer, "upper", std::nullopt, colorData("RGB", rgb(1, 2, 3)), colorData("rgb", rgb(0, 255, 0)));
    colour(writer, "loud", std::nullopt, colorData("rgb", rgb(300, -4, 12.9)));
    colour(writer, "deep", std::nullopt, colorData("gray", ns::Value(300)));
    colour(writer, "bright", std::nullopt, colorData("hsb", object({{"h", 1.05}, {"s", 0.6}, {"b", 1.05}})));
    colour(writer, "below", std::nullopt, colorData("hsb", object({{"h", -0.2}, {"s", 0.6}, {"b", 1}})));
    auto theme = writer.child("theme", std::string("Dusk"), nullptr, std::nullopt,
                              values({{"type", VoruzaDesignLibraryColorThemeElementType}}));
    auto swatches = ns::Array::create();
    swatches->addObject(ns::Value(ns::Array::create({colorData("rgb", rgb(255, 0, 0))})));
    writer.child("theme-data", std::nullopt, theme, std::nullopt,
                 values({{"type", "application/vnd.voruza.colortheme+json"},
                         {"colortheme#data", object({{"tags", ns::Value(ns::Array::create({ns::Value("evening")}))},
                                                     {"rule", "Analogous"},
                                                     {"mood", "Bright"},
                                                     {"swatches", ns::Value(swatches)}})}}));
    auto style = writer.child("style", std::string("Body"), nullptr, std::nullopt,
                              values({{"type", VoruzaDesignLibraryCharacterStyleElementType},
                                      {"library#created", 1000},
                                      {"library#modified", 1600000000000.0}}));
    writer.child("style-data", std::nullopt, style, std::nullopt,
                 values({{"type", "application/vnd.voruza.characterstyle+json"},
                         {"characterstyle#data",
                          object({{"fontFamily", "Family"}, {"fontSize", object({{"value", 12}, {"type", "pt"}})}})}}));
    auto bare =
        writer.child("bare-style", std::nullopt, nullptr, std::nullopt,
                     values({{"type", VoruzaDesignLibraryCharacterStyleElementType}, {"library#modified", 1e30}}));
    writer.child("bare-data", std::nullopt, bare, std::nullopt,
                 values({{"type", "application/vnd.voruza.characterstyle+json"},
                         {"characterstyle#data", object({{"fontFamily", "Family"}})}}));
    rendered(writer, "brush", VoruzaDesignLibraryBrushElementType, "image/jpeg");
    rendered(writer, "image", VoruzaDesignLibraryImageElementType);
    rendered(writer, "layer", VoruzaDesignLibraryLayerStyleElementType, "image/png", false);
    writer.child("stranger", std::string("x"), nullptr, std::nullopt, values({{"type", "text/plain"}}));

    auto library = libraryAt("assets/voruza-libraries/swatches/");
    library->readElements(*writer.manifest());
    EXPECT_EQ(library->count(), 14u) << "eight colours shown, a theme, two styles, a brush, an image, a layout";

    // Colours: the display colour is opaque whatever the alpha; each hex text keeps two digits per channel.
    struct ColourCase {
        const char* id;
        std::optional<std::string> shown, hex, title;
    };
    const std::vector<ColourCase> colours = {
        {"orange", "#FF8000", "#FF8000", std::nullopt},
        {"grey", "#BFBFBF", "#19", "Grey"},
        {"cmyk-shown", "#0000FF", std::nullopt, "#0000FF"},
        {"cmyk-bare", std::nullopt, std::nullopt, std::nullopt},
        {"upper", "#00FF00", std::nullopt, "#00FF00"},
        {"loud", "#FF000D", "#FF000C", std::nullopt},
        {"deep", "#000000", "#64", std::nullopt},
        // A hue and a brightness past the top show as the top: the hue all the way round, red.
        {"bright", "#FF6666", "#010001", std::nullopt},
        {"below", "#FF6666", "#000001", std::nullopt}, // and a hue below the bottom, the bottom
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.id);
        const auto found = library->colors().find(c.id);
        if (!c.shown) {
            EXPECT_EQ(found, library->colors().end()) << "a colour that shows nothing is left out";
            continue;
        }
        ASSERT_NE(found, library->colors().end());
        const auto& item = *found->second;
        ASSERT_TRUE(item.color());
        EXPECT_EQ(item.color()->alpha, 1);
        EXPECT_EQ(hexOf(*item.color()), *c.shown);
        EXPECT_EQ(item.hex(), c.hex);
        EXPECT_EQ(item.colorNameOrHexValue(), c.title);
        EXPECT_EQ(item.library(), library);
    }
    EXPECT_EQ(library->colors().at("grey")->color()->red, 0.75);
    EXPECT_EQ(library->colors().at("upper")->colorMode(), VoruzaAssetLibraryColorModeUnknown);
    EXPECT_EQ(library->colors().at("orange")->colorAlpha().doubleValue(), 0.5);

    const auto& dusk = *library->colorThemes().at("theme");
    ASSERT_TRUE(dusk.colorTheme());
    EXPECT_EQ(dusk.rule(), VoruzaColorTheme::themeRuleWithString(std::string("analogous")));
    EXPECT_EQ(dusk.rule(), 2u);
    EXPECT_EQ(dusk.mood(), 3u);
    EXPECT_EQ(dusk.tags(), (std::vector<std::string>{"evening"}));
    EXPECT_EQ(dusk.colorTheme()->name(), "Dusk");
    EXPECT_FALSE(dusk.renditionName());

    EXPECT_EQ(library->characterStyles().at("style")->nameOrIdForDisplay(), "Family 12pt");
    EXPECT_EQ(library->characterStyles().at("bare-style")->nameOrIdForDisplay(), "Family ");
    const auto& body = *library->characterStyles().at("style");
    EXPECT_EQ(body.creationDate(), VoruzaAssetLibraryItem::Date{} + std::chrono::seconds(1));
    EXPECT_EQ(body.modificationDate(), VoruzaAssetLibraryItem::Date{} + std::chrono::seconds(1600000000));
    EXPECT_EQ(library->brushes().at("brush")->creationDate(), VoruzaAssetLibraryItem::Date{});
    // A time no clock holds is none.
    EXPECT_EQ(library->characterStyles().at("bare-style")->modificationDate(), VoruzaAssetLibraryItem::Date{});

    // A JPEG rendition is none: no file, no name, no size.
    const auto& brush = *library->brushes().at("brush");
    EXPECT_FALSE(brush.rendition());
    EXPECT_FALSE(brush.renditionName());
    EXPECT_EQ(brush.renditionWidth(), 0);
    ASSERT_TRUE(brush.brush());
    EXPECT_EQ(brush.brush()->href(), std::optional<std::string>("assets/voruza-libraries/swatches/brush-main"));
    EXPECT_EQ(brush.brush()->type(), std::optional<std::string>(VoruzaDesignLibraryBrushElementType));

    const auto& image = *library->images().at("image");
    EXPECT_EQ(image.imageWidth(), 4096.0);
    EXPECT_EQ(image.imageHeight(), 3072.0);
    EXPECT_EQ(image.primaryComponentType(), std::optional<std::string>("image/jpeg"));
    EXPECT_EQ(image.renditionName(), std::optional<std::string>("pic image"));
    EXPECT_EQ(image.renditionWidth(), 300.0);
    ASSERT_TRUE(image.rendition());
    EXPECT_EQ(image.rendition()->href(), std::optional<std::string>("assets/voruza-libraries/swatches/image-pic"));
    EXPECT_EQ(image.rendition()->name(), "image-pic");
    EXPECT_EQ(image.rendition()->type(), std::optional<std::string>("image/png"));
    EXPECT_EQ(image.rendition()->cloud(), cloud);

    // Without a primary component there is no primary file, and no href is made from nothing.
    const auto& layer = *library->layoutStyles().at("layer");
    EXPECT_FALSE(layer.layout());
    EXPECT_TRUE(layer.rendition());

    // Records are equal by element id alone; one without an id equals none.
    VoruzaAssetLibraryItemImage copy;
    copy.setItemID(std::string("image"));
    EXPECT_TRUE(copy.isEqualToAssetLibraryItem(image));
    EXPECT_FALSE(copy.isEqualToAssetLibraryItem(brush));
    EXPECT_FALSE(VoruzaAssetLibraryItemImage().isEqualToAssetLibraryItem(VoruzaAssetLibraryItemImage()));

    // Elements point back weakly.
    auto kept = library->images().at("image");
    library.reset();
    EXPECT_FALSE(kept->library());
    EXPECT_EQ(kept->itemID(), std::optional<std::string>("image"));
}

TEST_F(LibraryTest, ALoadFillsOnlyTheKindsItFoundAndKeepsTheOthers)
{
    ManifestWriter first("Mixed", "application/vnd.voruza.library+dcx", "c-mixed");
    rendered(first, "b1", VoruzaDesignLibraryBrushElementType);
    rendered(first, "b2", VoruzaDesignLibraryBrushElementType);
    rendered(first, "i1", VoruzaDesignLibraryImageElementType);
    storage.storeDirectory("/assets/voruza-libraries/mixed");
    storage.storeFile("/assets/voruza-libraries/mixed/manifest", first.json(), VoruzaDCXManifestType, "{}");
    auto library = libraryAt("assets/voruza-libraries/mixed/");
    Outcome outcome;
    library->loadMetadata(
        [&] {
            outcome.note();
            ++outcome.completions;
        },
        outcome.failed());
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
    EXPECT_TRUE(outcome.onMain);
    EXPECT_EQ(library->count(), 3u);
    EXPECT_EQ(library->brushes().size(), 2u);
    EXPECT_EQ(library->brushes().count("b2"), 1u);
    EXPECT_EQ(library->images().size(), 1u);
    EXPECT_TRUE(library->colors().empty());
    EXPECT_EQ(library->GUID(), std::optional<std::string>("c-mixed"));

    // The next manifest has only a colour: the brushes and the image stay.
    ManifestWriter second("Mixed", "application/vnd.voruza.library+dcx", "c-mixed");
    colour(second, "red", std::nullopt, colorData("rgb", rgb(255, 0, 0)));
    library->readElements(*second.manifest());
    EXPECT_EQ(library->count(), 4u);
    EXPECT_EQ(library->colors().size(), 1u);
}

TEST_F(LibraryTest, FiltersAndSelectionsKeepWhatTheyWereGiven)
{
    EXPECT_TRUE(VoruzaAssetMIMETypeFilter(VoruzaAssetMIMETypeFilter::List{}, 1).isInclusive());
    for (long type : {0L, 2L, -1L}) {
        EXPECT_FALSE(VoruzaAssetMIMETypeFilter(VoruzaAssetMIMETypeFilter::List{}, type).isInclusive()) << type;
        EXPECT_FALSE(VoruzaAssetDesignLibraryItemFilter(VoruzaAssetDesignLibraryItemFilter::List{}, type).isInclusive())
            << type;
    }

    // The filter keeps the caller's list; a copy keeps its own.
    auto types = std::make_shared<VoruzaAssetMIMETypeFilter::List>(VoruzaAssetMIMETypeFilter::List{"image/png"});
    VoruzaAssetMIMETypeFilter filter(types, 2);
    auto copy = filter.copy();
    types->push_back("image/jpeg");
    EXPECT_EQ(filter.MIMETypes(), (VoruzaAssetMIMETypeFilter::List{"image/png", "image/jpeg"}));
    EXPECT_EQ(copy->MIMETypes(), (VoruzaAssetMIMETypeFilter::List{"image/png"}));
    EXPECT_EQ(copy->filterType(), 2);
    auto kinds = std::make_shared<VoruzaAssetDesignLibraryItemFilter::List>(
        VoruzaAssetDesignLibraryItemFilter::List{VoruzaAssetDesignLibraryItemImages});
    VoruzaAssetDesignLibraryItemFilter itemFilter(kinds, 1);
    auto itemCopy = itemFilter.copy();
    kinds->clear();
    EXPECT_EQ(itemCopy->designLibraryItems(),
              (VoruzaAssetDesignLibraryItemFilter::List{"kVoruzaAssetDesignLibraryItemImages"}));
    EXPECT_TRUE(itemCopy->isInclusive());

    // A library pick of one brush names it in the brush list alone.
    auto library = libraryAt("assets/voruza-libraries/l/");
    VoruzaSelectionLibraryAsset pick(library, std::vector<std::string>{"b1"}, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt);
    EXPECT_EQ(pick.selectedItem(), library);
    EXPECT_EQ(pick.selectedBrushIDs(), (std::optional<std::vector<std::string>>{{"b1"}}));
    for (const auto* other : {&pick.selectedColorIDs(), &pick.selectedColorThemeIDs(), &pick.selectedImageIDs(),
                              &pick.selectedCharacterStyleIDs(), &pick.selectedLayoutStyleIDs()})
        EXPECT_FALSE(other->has_value());

    // A page pick holds the page's position, from 0, and its package as the kind it is.
    auto vexel = std::make_shared<VoruzaAssetVexelFile>();
    VoruzaSelectionVexelAsset page(vexel, 0);
    EXPECT_EQ(page.selectedPageIndex(), 0);
    EXPECT_EQ(page.selectedItem(), vexel);
    const VoruzaSelectionPackageAsset& common = page;
    EXPECT_EQ(common.selectedItem(), vexel);
    EXPECT_STREQ(VoruzaSelectionVexelAssetPageIndexKey, "kVoruzaSelectionVexelAssetPageIndexKey");
    EXPECT_STREQ(VoruzaSelectionPellocAssetPageIndexKey, "kVoruzaSelectionPellocAssetPageIndexKey");
}

} // namespace
