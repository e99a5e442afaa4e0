/*
 * Stores single preferences through the fixture's setPref and checks what the settings objects
 * then return, from plain numbers to the packed float arrays for the marker. The settings objects
 * are kept over the changes, so most tests show two things at once: how a stored text is parsed,
 * and that it is read again at each use. Expected defaults are written out as literals, so
 * changing a default means changing it here as well. The last tests leave the preferences aside
 * and check the fixed layout constants, the configuration file and the resource bundle. Those that
 * set the bundle path or the configuration file must set them back themselves.
 */
#include "app/model/AppSettings.h"
#include "app/model/AppSettingsStorage.h"
#include "app/model/ToolSettings.h"
#include "engine/operators/marker/ColorMixing.h"

#include "DefaultsFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AppSettingsTest : public DefaultsFixture {};

// A number is read from the front of the text, after any spaces, and the rest is ignored: "  3x"
// gives 3 and "-1e2 9" gives -100. Where no number can be read, as in "x", blank text or a null
// value, the default 4 is returned. The word "inf" counts only when it is the whole text: with a
// space before it the result is the default again.
TEST_F(AppSettingsTest, TextSettingsParseToFloatAsDocumented)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        ns::Value stored;
        double expected;
    } cases[] = {
        {ns::Value("inf"), inf},  {ns::Value(""), 4.0},    {ns::Value("   "), 4.0}, {ns::Value("  3x"), 3.0},
        {ns::Value("x"), 4.0},    {ns::Value("2.5"), 2.5}, {ns::Value(7.25), 7.25}, {ns::Value("-1e2 9"), -100.0},
        {ns::Value(" inf"), 4.0}, {ns::Value(), 4.0},
    };
    AppSettings settings;
    // One settings object serves all the rows, so a value kept from the row before would show up
    // as a wrong result in the next.
    for (const Case& c : cases) {
        setPref("prefMaxVelocity", c.stored);
        EXPECT_EQ(settings.maxVelocity(), c.expected) << c.stored.description();
    }
}

// The fallback argument is for an absent key alone. A stored value of another kind is converted
// instead: the text "NO" reads as false, and the number 3 reads as the text "3".
TEST_F(AppSettingsTest, TypedReadersFallBackOnlyWhenTheKeyIsAbsent)
{
    AppSettingsStorage storage;
    EXPECT_TRUE(storage.boolSettingForKey("prefX", true));
    EXPECT_EQ(storage.integerSettingForKey("prefX", 9), 9);
    EXPECT_EQ(storage.stringSettingForKey("prefX", "d"), "d");
    setPref("prefX", ns::Value("NO"));
    // The fallback passed is true, so false can only have come from the stored text.
    EXPECT_FALSE(storage.boolSettingForKey("prefX", true));
    setPref("prefX", ns::Value(3));
    EXPECT_EQ(storage.integerSettingForKey("prefX", 9), 3);
    EXPECT_EQ(storage.stringSettingForKey("prefX", "d"), "3");
}

// The first half runs with nothing stored and pins the defaults; the second stores values and
// reads them through the same object.
TEST_F(AppSettingsTest, GlobalPreferencesHaveTheirDefaultsAndAreReadAtEachUse)
{
    AppSettings settings;
    EXPECT_EQ(settings.inputSmoothing(), "dyna 0.2 0.05 50 20 0 1");
    EXPECT_EQ(settings.strokeTriggerDistance(), 6.0);
    EXPECT_FALSE(settings.enableWatercolor());
    EXPECT_FALSE(settings.visualizeTouches());
    EXPECT_FALSE(settings.showPoorMansPenTipMenu());
    EXPECT_FALSE(settings.logSyncMessages());

    setPref("prefInputSmoothing1", ns::Value("1 2"));
    setPref("prefEnableWatercolor", ns::Value(true));
    setPref("prefStrokeTriggerDistance", ns::Value("9"));
    // The stored text holds the numbers alone and the reader puts the word "dyna" in front, so "1
    // 2" comes back as "dyna 1 2".
    EXPECT_EQ(settings.inputSmoothing(), "dyna 1 2");
    EXPECT_TRUE(settings.enableWatercolor());
    EXPECT_EQ(settings.strokeTriggerDistance(), 9.0);
    // The tool settings reached through the object are just as live: the pencil's maximum goes
    // from 10 to 12 with no reload in between.
    EXPECT_EQ(settings.pencil()->widthMax(), 10.0);
    setPref("prefPencilWidthMax", ns::Value("12"));
    EXPECT_EQ(settings.pencil()->widthMax(), 12.0);
}

// Each resume notifies, whether or not the value has changed. A check for a change before
// notifying would drop the second 6 and fail this test.
TEST_F(AppSettingsTest, ResumeNotifiesStrokeTriggerDistanceObserversEvenWhenUnchanged)
{
    auto settings = AppSettings::create();
    std::vector<double> seen;
    // Only the address of this variable matters: it identifies the observer, so the same address
    // has to be given when the observer is removed.
    int token = 0;
    settings->addObserver(&token, "strokeTriggerDistance",
                          [&](const std::string&, ns::Object&) { seen.push_back(settings->strokeTriggerDistance()); });
    settings->resume();
    settings->resume();
    // Storing the preference does not notify by itself. The 2 is recorded at the next resume,
    // which is why three entries are expected and not four.
    setPref("prefStrokeTriggerDistance", ns::Value("2"));
    settings->resume();
    EXPECT_EQ(seen, (std::vector<double>{6, 6, 2}));
    // The callback refers to locals of this test, so it is taken off before they go out of scope.
    settings->removeObserver(&token);
}

// Lists have a fixed number of slots, whatever the length of the text. Numbers beyond the last
// slot are dropped, and a short edge width list is filled up with zero.
TEST_F(AppSettingsTest, NumberListsFillTheirSlotsAndEndCornerListsWithMinusOne)
{
    AppSettings settings;
    EXPECT_EQ(settings.pencil()->edgeWidth(), (std::array<float, 2>{1.05f, 3.0f}));
    setPref("prefPencilTipEdgeWidth", ns::Value("2"));
    // The second slot becomes 0 and not the default 3.0: once a list is stored, it replaces the
    // default as a whole.
    EXPECT_EQ(settings.pencil()->edgeWidth(), (std::array<float, 2>{2, 0}));
    setPref("prefPencilTipEdgeWidth", ns::Value("4 5 6"));
    EXPECT_EQ(settings.pencil()->edgeWidth(), (std::array<float, 2>{4, 5}));

    // The braces set every slot to zero first. The comparison below covers the whole array, so the
    // slots after the -1 must be zero as well.
    MarkerSettings::CornerList widths{};
    widths[0] = 2.0f;
    widths[1] = -1;
    EXPECT_EQ(settings.marker()->tip1CornerPatchWidthFactors(), widths);
    // Five numbers, then the end marker -1, then zeros; the first seven slots are enough to show
    // all three parts.
    auto ratios = settings.marker()->tip1CornerPatchAspectRatios();
    EXPECT_EQ(std::vector<float>(ratios.begin(), ratios.begin() + 7),
              (std::vector<float>{0.3f, 0.3f, 0.2f, 0.1f, 0.01f, -1, 0}));

    // A full list has no end marker; scanning stops at the capacity.
    std::string many;
    // Slot i is to receive i + 1, so finding 32 in slot 31 shows that a number stands there and
    // not the end marker.
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i + 1) + " ";
    setPref("prefMarkerTip1CornerPressureFactors", ns::Value(many));
    auto full = settings.marker()->tip1CornerPatchPressureFactors();
    EXPECT_EQ(full[0], 1);
    EXPECT_EQ(full[31], 32);
}

// The mixing method chooses where the four numbers come from. Methods 1 and 2 show the same
// defaults, method 3 has a list of its own, and the numbers outside the range tried here, 7 and
// -1, give four zeros.
TEST_F(AppSettingsTest, KappaFollowsTheMixingMethod)
{
    AppSettings settings;
    auto& marker = *settings.marker();
    EXPECT_EQ(marker.mixingMethod(), 1);
    EXPECT_EQ(marker.kappa(), (std::array<float, 4>{0.4f, 0.04f, 0.9f, 0}));
    setPref("prefMarkerAttenuation", ns::Value("0.7"));
    // Blank text counts as not set, so after this line just the first slot differs from the
    // defaults, through the attenuation of 0.7.
    setPref("prefMarkerRinf", ns::Value("   "));
    setPref("prefMarkerMixingMethod", ns::Value(2));
    EXPECT_EQ(marker.kappa(), (std::array<float, 4>{0.7f, 0.04f, 0.9f, 0}));
    setPref("prefMarkerMixingMethod", ns::Value(3));
    EXPECT_EQ(marker.kappa(), (std::array<float, 4>{0.3f, 0.8f, 0, 0}));
    // Five numbers for four slots: the 5 is dropped. For method 3 the default list fills two slots
    // and leaves the others zero.
    setPref("prefMarkerKappa1_1", ns::Value("1 2 3 4 5"));
    EXPECT_EQ(marker.kappa(), (std::array<float, 4>{1, 2, 3, 4}));
    // The values stored above are still there, so the zeros come from the method alone and not
    // from missing preferences.
    for (long method : {7L, -1L}) {
        setPref("prefMarkerMixingMethod", ns::Value(method));
        EXPECT_EQ(marker.kappa(), (std::array<float, 4>{0, 0, 0, 0})) << method;
    }
}

// The result is 26 floats in a fixed order. Slots 0 to 17 are copied from the chosen pigment set;
// then come three for Sk, three for Sw and one each for Kgamma and Wgamma. Code that takes this
// array by position depends on that order.
TEST_F(AppSettingsTest, LambdaCopiesTheClampedPigmentSetAndTheScalarSlots)
{
    AppSettings settings;
    auto& marker = *settings.marker();

    auto lambda = marker.lambda();
    // With no set stored, number 5 is the default.
    const float* five = renderer::ColorMixing::lambda_set(5);
    EXPECT_EQ(std::vector<float>(lambda.begin(), lambda.begin() + 18), std::vector<float>(five, five + 18));
    EXPECT_EQ(std::vector<float>(lambda.begin() + 18, lambda.end()),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 8.0f, 1.0f}));

    // The first column is the stored text, the second the set that must be used. Numbers are
    // brought into the range 0 to 8, so "12" uses set 8 and "-3" uses set 0, while empty text
    // falls back to the default set and not to 0.
    struct Case {
        const char* set;
        int used;
    } cases[] = {{"12", 8}, {"-3", 0}, {"0", 0}, {"8", 8}, {" 2", 2}, {"", 5}};
    for (const Case& c : cases) {
        setPref("prefMarkerPigmentParametersSet", ns::Value(c.set));
        const float* used = renderer::ColorMixing::lambda_set(c.used);
        lambda = marker.lambda();
        EXPECT_EQ(std::vector<float>(lambda.begin(), lambda.begin() + 18), std::vector<float>(used, used + 18))
            << c.set;
    }

    // Two numbers for three slots: the third slot ends up equal to the first number, 0.2, where a
    // short edge width list would get zero. Kgamma has a single slot, so of "4 9" only the 4 is
    // used.
    setPref("prefMarkerPigmentParametersSk", ns::Value("0.2 0.3"));
    setPref("prefMarkerPigmentParametersSw", ns::Value("1 2 3"));
    setPref("prefMarkerPigmentParametersKgamma", ns::Value("4 9"));
    setPref("prefMarkerPigmentParametersWgamma", ns::Value("0.25"));
    lambda = marker.lambda();
    EXPECT_EQ(std::vector<float>(lambda.begin() + 18, lambda.end()),
              (std::vector<float>{0.2f, 0.3f, 0.2f, 1, 2, 3, 4, 0.25f}));
}

// A parameter with nothing stored is left out of the text, apart from waterVisualization, which is
// written even by default. The order is fixed by the writer: simulationTime is stored after
// evaporationRate here and still comes out before it.
TEST_F(AppSettingsTest, WatercolorTextHoldsOnlyTheGivenValues)
{
    AppSettings settings;
    EXPECT_EQ(settings.watercolor()->asJSONString(), "{ waterVisualization : 1 }");
    setPref("prefWatercolorEvaporationRate", ns::Value("0.25"));
    EXPECT_EQ(settings.watercolor()->asJSONString(), "{ waterVisualization : 1 , evaporationRate : 0.25 }");
    setPref("prefWatercolorWaterVisualization", ns::Value(false));
    // A stored zero is a given value and must appear in the text; only an absent one is skipped.
    setPref("prefWatercolorSimulationTime", ns::Value("0"));
    // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06.
    setPref("prefWatercolorRewetting", ns::Value("1234567"));
    EXPECT_EQ(settings.watercolor()->asJSONString(),
              "{ waterVisualization : 0 , simulationTime : 0 , evaporationRate : 0.25 , rewetting : 1.23457e+06 }");
}

// Nothing is stored here, so each call has to find its default. A reader added to one of the tool
// settings is covered only once it has a line in this list.
TEST_F(AppSettingsTest, EveryToolSettingFindsItsDefault)
{
    // A key missing from the table of defaults, or a default of another kind, throws at its first read.
    AppSettings settings;
    // Wrapping each read in a function delays it until the loop below, where a throw is caught and
    // counted for that read alone.
    const std::function<void()> reads[] = {
        [&] { (void)settings.pencil()->widthMax(); },
        [&] { (void)settings.pencil()->tipShape(); },
        [&] { (void)settings.pencil()->edgeWidth(); },
        [&] { (void)settings.pencil()->flowRate(); },
        [&] { (void)settings.pencil()->gamma(); },
        [&] { (void)settings.pencil()->paperTextureName(); },
        [&] { (void)settings.pencil()->velocityMinWidth(); },
        [&] { (void)settings.pencil()->velocityMaxWidth(); },
        [&] { (void)settings.pencil()->pressureMinWidth(); },
        [&] { (void)settings.pencil()->pressureMaxWidth(); },
        [&] { (void)settings.pencil()->velocityMinFlow(); },
        [&] { (void)settings.pencil()->velocityMaxFlow(); },
        [&] { (void)settings.pencil()->pressureMinFlow(); },
        [&] { (void)settings.pencil()->pressureMaxFlow(); },
        [&] { (void)settings.pencil()->pressureMinDotFlow(); },
        [&] { (void)settings.pencil()->pressureMaxDotFlow(); },
        [&] { (void)settings.pencil()->tailShape(); },
        [&] { (void)settings.pen()->widthMax(); },
        [&] { (void)settings.pen()->flowRate(); },
        [&] { (void)settings.pen()->gamma(); },
        [&] { (void)settings.pen()->velocityMinWidth(); },
        [&] { (void)settings.pen()->velocityMaxWidth(); },
        [&] { (void)settings.pen()->pressureMinWidth(); },
        [&] { (void)settings.pen()->pressureMaxWidth(); },
        [&] { (void)settings.pen()->velocityMinFlow(); },
        [&] { (void)settings.pen()->velocityMaxFlow(); },
        [&] { (void)settings.pen()->pressureMinFlow(); },
        [&] { (void)settings.pen()->pressureMaxFlow(); },
        [&] { (void)settings.pen()->pressureMinDotFlow(); },
        [&] { (void)settings.pen()->pressureMaxDotFlow(); },
        [&] { (void)settings.pen()->bulbShape(); },
        [&] { (void)settings.pen()->bulbFlow(); },
        [&] { (void)settings.marker()->tip1Shape(); },
        [&] { (void)settings.marker()->tip1Scale(); },
        [&] { (void)settings.marker()->tip1Angle(); },
        [&] { (void)settings.marker()->tip1FlowRate(); },
        [&] { (void)settings.marker()->tip1StartDuration(); },
        [&] { (void)settings.marker()->tip1StartDilation(); },
        [&] { (void)settings.marker()->tip1StartFlowFactor(); },
        [&] { (void)settings.marker()->tip1VelocityMinWidth(); },
        [&] { (void)settings.marker()->tip1VelocityMaxWidth(); },
        [&] { (void)settings.marker()->tip1VelocityMinFlow(); },
        [&] { (void)settings.marker()->tip1VelocityMaxFlow(); },
        [&] { (void)settings.marker()->tip1PressureMinWidth(); },
        [&] { (void)settings.marker()->tip1PressureMaxWidth(); },
        [&] { (void)settings.marker()->tip1PressureMinFlow(); },
        [&] { (void)settings.marker()->tip1PressureMaxFlow(); },
        [&] { (void)settings.marker()->tip1PressureMinDotFlow(); },
        [&] { (void)settings.marker()->tip1PressureMaxDotFlow(); },
        [&] { (void)settings.marker()->tip1CornerPatchAspectRatios(); },
        [&] { (void)settings.marker()->tip1CornerPatchWidthFactors(); },
        [&] { (void)settings.marker()->tip1CornerPatchPressureFactors(); },
        [&] { (void)settings.marker()->tip2Shape(); },
        [&] { (void)settings.marker()->tip2Scale(); },
        [&] { (void)settings.marker()->tip2Angle(); },
        [&] { (void)settings.marker()->tip2FlowRate(); },
        [&] { (void)settings.marker()->tip2StartWidth(); },
        [&] { (void)settings.marker()->tip2StartDuration(); },
        [&] { (void)settings.marker()->tip2StartDilation(); },
        [&] { (void)settings.marker()->tip2EndMomentum(); },
        [&] { (void)settings.marker()->tip2EndScale(); },
        [&] { (void)settings.marker()->tip2EndPower(); },
        [&] { (void)settings.marker()->tip2VelocityMinWidth(); },
        [&] { (void)settings.marker()->tip2VelocityMaxWidth(); },
        [&] { (void)settings.marker()->tip2VelocityMinFlow(); },
        [&] { (void)settings.marker()->tip2VelocityMaxFlow(); },
        [&] { (void)settings.marker()->tip2PressureMinWidth(); },
        [&] { (void)settings.marker()->tip2PressureMaxWidth(); },
        [&] { (void)settings.marker()->tip2PressureMinFlow(); },
        [&] { (void)settings.marker()->tip2PressureMaxFlow(); },
        [&] { (void)settings.marker()->tip2PressureMinDotFlow(); },
        [&] { (void)settings.marker()->tip2PressureMaxDotFlow(); },
        [&] { (void)settings.marker()->paper(); },
        [&] { (void)settings.marker()->gamma(); },
        [&] { (void)settings.marker()->mixingMethod(); },
        [&] { (void)settings.marker()->kappa(); },
        [&] { (void)settings.marker()->lambda(); },
        [&] { (void)settings.watercolor()->asJSONString(); },
        [&] { (void)settings.eraser()->minimumVelocity(); },
        [&] { (void)settings.eraser()->edgeWidth(); },
        [&] { (void)settings.eraser()->velocityMinWidth(); },
        [&] { (void)settings.eraser()->velocityMaxWidth(); },
        [&] { (void)settings.eraser()->velocityDotWidth(); },
        [&] { (void)settings.eraser()->pressureMinWidth(); },
        [&] { (void)settings.eraser()->pressureMaxWidth(); },
        [&] { (void)settings.eraser()->pressureDotMinWidth(); },
        [&] { (void)settings.eraser()->pressureDotMaxWidth(); },
    };
    // The check does not stop the loop, so one run reports every default that fails.
    for (const auto& read : reads)
        EXPECT_NO_THROW(read());
}

// The preference holds a bare file name and the reader puts the bundle folder in front:
// "grain.png" becomes "pelloc.bundle/grain.png".
TEST_F(AppSettingsTest, TexturePathsAndDefaults)
{
    AppSettings settings;
    EXPECT_EQ(settings.pencil()->paperTextureName(), "pelloc.bundle/pencil_s2-50_30b.png");
    EXPECT_EQ(settings.marker()->paper(), "pelloc.bundle/marker_4.png");
    setPref("prefMarkerPaper", ns::Value("grain.png"));
    EXPECT_EQ(settings.marker()->paper(), "pelloc.bundle/grain.png");
    // The bulb shape is handed on as text with its four numbers unparsed, unlike the edge widths,
    // which arrive as numbers.
    EXPECT_EQ(settings.pen()->bulbShape(), "1.3 4.2 10.5 100.5");
    EXPECT_EQ(settings.pen()->gamma(), 2.0);
    EXPECT_EQ(settings.marker()->tip1Shape(), "flat-4.0");
    EXPECT_EQ(settings.marker()->tip2PressureMaxDotFlow(), 3.0);
    // For the eraser this is a single number, where the pencil's setting of the same name is a
    // pair.
    EXPECT_EQ(settings.eraser()->edgeWidth(), 5.5);
    EXPECT_EQ(settings.eraser()->minimumVelocity(), 0.16);
}

} // namespace

#include "app/model/ViewConstants.h"

namespace {

// A plain test without the fixture, since these constants do not depend on stored preferences. The
// colour is built from the same divisions as in the code it checks, so the doubles can be compared
// exactly.
TEST(ViewConstantsTest, AppFrameIsTheLandscapeDesignSizeAtOnePixelAPoint)
{
    EXPECT_EQ(ViewConstants::appFrame(), cg::Rect(0, 0, 1024, 768));
    EXPECT_EQ(ViewConstants::onePixel(), 1);
    EXPECT_EQ(ViewConstants::accentColor(), (cg::Color{0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1}));
}

} // namespace

#include "app/model/AppConfiguration.h"
#include "app/model/AppDataConstants.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"

namespace {

// Reads first from the shipped resources, then from a file written by the test, then from a path
// with no file behind it. Each switch must take effect at the next read.
TEST_F(AppSettingsTest, ConfiguredValuesComeFromTheSettingsFile)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // A search from the right that may start no later than position 0 finds the text only at the
    // very beginning, so a result of 0 means "starts with".
    EXPECT_EQ(AppConfiguration::stringForKey(AppConfiguration::kLanguagePackServiceURL).rfind("https://", 0), 0u);

    std::string path = root_ + "/Configuration.plist";
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Dictionary::create({{"LanguagePackServiceURL", "http://127.0.0.1:8080/"}, {"AppStoreID", "123456789"}}),
        path, ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use(path);
    EXPECT_EQ(AppConfiguration::stringForKey(AppConfiguration::kLanguagePackServiceURL), "http://127.0.0.1:8080/");
    EXPECT_EQ(AppDataConstants::appStoreID(), "123456789");
    EXPECT_EQ(AppDataConstants::tintaraAPIKey(), "");
    ns::testing::ConfigurationFile::use(root_ + "/missing.plist");
    // The identifier read a moment ago must not be remembered after the switch to the missing
    // file.
    EXPECT_EQ(AppDataConstants::appStoreID(), "");
    // The configuration path and the bundle path are static and outlive the fixture. Left as they
    // are, they would make later tests in this process read this test's files.
    ns::testing::ConfigurationFile::use("");
    ns::Bundle::setMainBundlePath("");
}

// Runs against the resources folder of the source tree itself, so a change of the version or
// identifier there shows up here.
TEST_F(AppSettingsTest, TheShippedBundleNamesTheApplication)
{
    // Per-application folders (the shared cache's root under Caches, the design library's), the user
    // defaults' domain and keychain items are all named by the bundle identifier: without one, the cache's
    // start-up wipe would take the whole Caches folder with it.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_FALSE(ns::Bundle::mainBundle()->bundleIdentifier().empty());
    EXPECT_FALSE(AppDataConstants::buildIsForDeploy()) << "a build from this tree is not the deployed one";
    EXPECT_EQ(AppDataConstants::version(), "1.0");
    ns::Bundle::setMainBundlePath("");
}

} // namespace
