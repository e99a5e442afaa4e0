/*
 * Checks how brush accessors answer for small JSON definitions, mostly through a table of cases.
 * The runner gives each case a new ResolverCache holding texture "T1", merges the case's
 * definition as brush "B1", and then calls its check. Checks read through the brush classes, and
 * some also read or edit the underlying document under a ResolverCacheAutoLock, to tell stored
 * values from answers that the brush keeps. Two further tests cover a brush whose definition was
 * erased and one that no shared pointer owns.
 */
#include "brushdata/Brush.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"
#include "brushdata/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>

namespace brushdata {
namespace {

using fixture::presetInDocument;

// A preset of the given class and GUID with extra top-level members (`top`) and tip members (`tip`),
// each a JSON fragment ending in a comma or empty.
std::string preset(const std::string& guid, const std::string& brushClass, const std::string& top = "",
                   const std::string& tip = "")
{
    // The fragments land in front of a fixed member, which is why they need their trailing comma.
    // With both empty, a ribbon becomes {"class": "brushPreset", "brush": {"class":
    // "ribbonBrush"}, ...}. A creation date is always written, so a case that needs an empty one
    // has to blank it afterwards.
    return R"({"class": "brushPreset", )" + top + R"("brush": {)" + tip + R"("class": ")" + brushClass +
           R"("}, "creationDate": {"type": "char", "value": "2015-06-30T14:05:09Z"}, "GUID": {"type": "char", "value": ")" +
           guid + R"("}})";
}

// Reads the stored text itself instead of the brush's parsed set, so separators and blanks can be
// compared. The "?" keeps a missing value apart from an empty one. The memberOf dictionary must
// exist, as it is dereferenced without a test.
std::string memberOfValue(ResolverCache& cache, const std::string& guid)
{
    ResolverCacheAutoLock lock(&cache);
    return presetInDocument(cache, guid)->objectForKey("memberOf").dictionary()->objectForKey("value").stringOr("?");
}

struct RecordCase {
    const char* name;
    std::string definition; // merged at once; its GUID is "B1"
    // Returns void because the ASSERT macros inside the checks need that. A failed one leaves only
    // its own check, and the runner goes on to the next case.
    std::function<void(ResolverCache&)> check;
};

// The memberOf cases spell these texts out again inside their JSON, so a change here has to be
// made there too.
const std::string kMemberA = "AAAA1111";
const std::string kMemberB = "BBBB2222";
const std::string kMemberC = "CCCC3333";

std::vector<RecordCase> recordCases()
{
    return {
        {"tip dynamics off gates the angle jitter",
         preset("B1", "sampledBrush",
                R"("useTipDynamics": {"type": "bool", "value": 0},
                   "angleDynamics": {"class": "brushVariant", "brushVariantType": {"type": "int32", "value": 2},
                                     "jitter": {"type": "unit", "unit": "percent", "value": 50}},
                   "bothAxes": {"type": "bool", "value": 1},)"),
         [](ResolverCache& cache) {
             auto brush = BasicSampledBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             // True applies the "useTipDynamics" switch and false reads the stored member
             // regardless. With the switch at 0, the stored jitter 50 reads as 0 and 50, and the
             // stored control 2 as 0 and 2.
             EXPECT_EQ(brush->ShapeDynamicsAngleJitter(true), 0.0f);
             EXPECT_EQ(brush->ShapeDynamicsAngleJitter(false), 50.0f);
             EXPECT_EQ(brush->ShapeDynamicsAngleControl(true), 0);
             EXPECT_EQ(brush->ShapeDynamicsAngleControl(false), 2);
             // No "useScatter" at all counts as off.
             EXPECT_FALSE(brush->ScatterDynamicsBothAxes(true));
             EXPECT_TRUE(brush->ScatterDynamicsBothAxes(false));
         }},
        {"tip dynamics on lets the jitter through",
         preset("B1", "sampledBrush",
                R"("useTipDynamics": {"type": "bool", "value": 1},
                   "sizeVariant": {"class": "brushVariant", "jitter": {"type": "unit", "unit": "percent", "value": 30}},)"),
         [](ResolverCache& cache) {
             auto brush = BasicSampledBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             // Same gated call as in the case before, but with the switch at 1 the stored 30 comes
             // through.
             EXPECT_EQ(brush->ShapeDynamicsSizeJitter(true), 30.0f);
             EXPECT_EQ(brush->Diameter(), 0.0f) << "no diameter reads as 0";
         }},
        {"a ribbon without its keys reads the documented defaults", preset("B1", "ribbonBrush"),
         [](ResolverCache& cache) {
             auto brush = RibbonBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             // The tip holds nothing but its class, so each number here is a default and not a
             // stored value.
             EXPECT_EQ(brush->Flow(), 100.0f);
             EXPECT_EQ(brush->Noise(), 1.0f);
             EXPECT_EQ(brush->Vignette(), 1.0f);
             EXPECT_EQ(brush->RightEdgePercentage(), 100.0f);
             EXPECT_EQ(brush->LeftEdgePercentage(), 0.0f);
             EXPECT_FALSE(brush->Fade());
         }},
        {"stored ribbon values win over the defaults, and a value-less member reads its default",
         preset("B1", "ribbonBrush", "",
                R"("flow": {"type": "unit", "unit": "percent", "value": 0},
                   "pixelnoise": {"type": "unit", "unit": "percent"},
                   "rightedgepercent": {"type": "unit", "unit": "percent", "value": "wide"},
                   "splitmode": {"type": "unit", "unit": "none", "value": 2.7},
                   "fadestroke": {"type": "bool", "value": true},)"),
         [](ResolverCache& cache) {
             auto brush = RibbonBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             // A stored 0 counts as a value and must not be replaced by the default of 100.
             EXPECT_EQ(brush->Flow(), 0.0f);
             // "pixelnoise" is present but has no "value", which reads like a missing member and
             // gives 1.
             EXPECT_EQ(brush->Noise(), 1.0f);
             // Text where a number belongs does not fall back to the default: "wide" gives 0, not
             // the 100 of an absent member.
             EXPECT_EQ(brush->RightEdgePercentage(), 0.0f) << "a value of another kind reads as 0";
             // The fraction is cut off rather than rounded, so 2.7 gives 2 and not 3.
             EXPECT_EQ(brush->SplitMode(), 2);
             EXPECT_TRUE(brush->Fade()) << "a Boolean reads as 1";
         }},
        {"a vector brush without a minimum width reads 100", preset("B1", "vectorBrush"),
         [](ResolverCache& cache) {
             auto brush = VectorBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             EXPECT_EQ(brush->MinimumWidthPercentage(), 100.0f);
             EXPECT_EQ(brush->RightEdgePercentage(), 100.0f);
             // Without "svgData" the GUID is empty text and the SVG pointer is null, so callers
             // have to test the pointer.
             EXPECT_EQ(brush->GetSVGGUID(), "");
             EXPECT_FALSE(brush->GetSVG());
         }},
        {"a vector brush is loaded by its texture alone",
         preset("B1", "vectorBrush", "",
                R"("sampledData": {"type": "char", "value": "T1"}, "svgData": {"type": "char", "value": "S9"},)"),
         [](ResolverCache& cache) {
             auto brush = VectorBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             EXPECT_EQ(brush->GetSVGGUID(), "S9");
             // "S9" is named by the tip but never merged into the cache, so the lookup finds
             // nothing. The brush still counts as loaded, because "T1" is there with its plane
             // data.
             EXPECT_FALSE(brush->GetSVG());
             EXPECT_TRUE(brush->FullyLoaded());
         }},
        {"sampled data of type unit names no texture",
         preset("B1", "sampledBrush", "", R"("sampledData": {"type": "unit", "unit": "none", "value": "T1"},)"),
         [](ResolverCache& cache) {
             auto brush = BasicSampledBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             // "T1" does exist in the cache, so it is the type "unit" alone that keeps the name
             // from being taken.
             EXPECT_EQ(brush->GetTextureGUID(), "");
             EXPECT_FALSE(brush->GetTexture());
             EXPECT_FALSE(brush->FullyLoaded());
         }},
        {"sampled data of type char reaches the texture and its data",
         preset("B1", "sampledBrush", "", R"("sampledData": {"type": "char", "value": "T1"},)"),
         [](ResolverCache& cache) {
             auto brush = BasicSampledBrush::Get(&cache, "B1");
             ASSERT_TRUE(brush);
             EXPECT_EQ(brush->GetTextureGUID(), "T1");
             ASSERT_TRUE(brush->GetTexture());
             EXPECT_TRUE(brush->FullyLoaded());
             // Only the texture changes here, so the second answer shows that FullyLoaded looks at
             // the texture's data again and does not keep its first result.
             brush->GetTexture()->PurgeData();
             EXPECT_FALSE(brush->FullyLoaded());
         }},
        {"typed Get refuses the other classes", preset("B1", "advancedSampledBrush"),
         [](ResolverCache& cache) {
             // The untyped lookup shows that the brush exists, so the nulls below come from its
             // class and not from a failed merge. An advanced sampled brush is not accepted as a
             // basic one either.
             EXPECT_TRUE(cache.GetBrushByGUID("B1"));
             EXPECT_FALSE(BasicSampledBrush::Get(&cache, "B1"));
             EXPECT_FALSE(RibbonBrush::Get(&cache, "B1"));
             EXPECT_FALSE(VectorBrush::Get(&cache, "B1"));
         }},
        {"typed Get of a ribbon answers only as a ribbon", preset("B1", "ribbonBrush"),
         [](ResolverCache& cache) {
             EXPECT_TRUE(RibbonBrush::Get(&cache, "B1"));
             EXPECT_FALSE(BasicSampledBrush::Get(&cache, "B1"));
             EXPECT_FALSE(VectorBrush::Get(&cache, "B1"));
         }},
        {"Class keeps its first answer", preset("B1", "ribbonBrush"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             // This call has to come before the edit below, since it is the first answer that the
             // later one is compared with.
             EXPECT_EQ(brush->Class(), "ribbonBrush");
             {
                 // The inner block releases the lock before the brush is asked again. setObject
                 // takes the value first and the key second.
                 ResolverCacheAutoLock lock(&cache);
                 presetInDocument(cache, "B1")->objectForKey("brush").dictionary()->setObject("vectorBrush", "class");
             }
             EXPECT_EQ(brush->Class(), "ribbonBrush");
             // The typed lookup goes by the kept class as well, although the document now says
             // "vectorBrush".
             EXPECT_TRUE(RibbonBrush::Get(&cache, "B1"));
         }},
        {"memberOf splits at any white space and ignores one-character pieces",
         preset("B1", "vectorBrush", R"("memberOf": {"type": "char", "value": "AAAA1111  BBBB2222\tCCCC3333 X\n"},)"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             // The text has a double blank, a tab and a final newline, and none of them yields an
             // empty member. "X" is dropped for its length of one. The result is a set, so the
             // order in the text does not matter.
             EXPECT_EQ(brush->groupMembers(), (std::unordered_set<std::string>{kMemberA, kMemberB, kMemberC}));
             EXPECT_TRUE(brush->isGroupMember(kMemberB));
             EXPECT_FALSE(brush->isGroupMember("X"));
         }},
        {"adding to an empty value leaves no blank, and adding twice changes nothing",
         preset("B1", "vectorBrush", R"("memberOf": {"type": "char", "value": ""},)"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             // The result tells whether the text changed: true for a new member, false for one
             // already present. The blank goes only between members, giving "AAAA1111" and then
             // "AAAA1111 BBBB2222".
             EXPECT_TRUE(brush->addGroupMember(kMemberA));
             EXPECT_EQ(memberOfValue(cache, "B1"), kMemberA);
             EXPECT_FALSE(brush->addGroupMember(kMemberA));
             EXPECT_EQ(memberOfValue(cache, "B1"), kMemberA);
             EXPECT_TRUE(brush->addGroupMember(kMemberB));
             EXPECT_EQ(memberOfValue(cache, "B1"), kMemberA + " " + kMemberB);
         }},
        {"adding without a memberOf makes a typed one", preset("B1", "vectorBrush"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             EXPECT_TRUE(brush->addGroupMember(kMemberC));
             EXPECT_EQ(memberOfValue(cache, "B1"), kMemberC);
             // Taken only after memberOfValue has returned and released its own lock. The new
             // entry must carry the type "char" beside its value, like the memberOf entries that
             // other cases write.
             ResolverCacheAutoLock lock(&cache);
             EXPECT_EQ(presetInDocument(cache, "B1")->objectForKey("memberOf").dictionary()->objectForKey("type"),
                       ns::Value("char"));
         }},
        {"removing the last member leaves the empty text",
         preset("B1", "vectorBrush", R"("memberOf": {"type": "char", "value": "AAAA1111"},)"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             // Removing a brush from a group it is not in reports false and must leave the real
             // member for the next call.
             EXPECT_FALSE(brush->removeGroupMember(kMemberB));
             EXPECT_TRUE(brush->removeGroupMember(kMemberA));
             // The entry stays with an empty value; a removed value would show up as "?" here.
             EXPECT_EQ(memberOfValue(cache, "B1"), "");
             EXPECT_TRUE(brush->groupMembers().empty());
         }},
        {"setName adds a char name inside the tip and leaves the preset's name",
         preset("B1", "ribbonBrush", R"("name": {"type": "char", "value": "Old"},)"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             // The accessor reads the name inside the tip, so the preset's own "Old" is not used
             // even when the tip has none.
             EXPECT_EQ(brush->name(), "");
             brush->setName("Fresh");
             EXPECT_EQ(brush->name(), "Fresh");
             ResolverCacheAutoLock lock(&cache);
             ns::DictionaryPtr p = presetInDocument(cache, "B1");
             EXPECT_EQ(p->objectForKey("name").dictionary()->objectForKey("value"), ns::Value("Old"));
             ns::DictionaryPtr tipName = p->objectForKey("brush").dictionary()->objectForKey("name").dictionary();
             // Stops this check before the next line would dereference a null dictionary.
             ASSERT_TRUE(tipName);
             EXPECT_EQ(tipName->objectForKey("type"), ns::Value("char"));
         }},
        {"a brush never linked has empty link texts", preset("B1", "ribbonBrush"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             EXPECT_EQ(brush->linkAssetGUID(), "");
             EXPECT_EQ(brush->linkGroupGUID(), "");
             // The group comes first and the asset second; two different texts make swapped
             // arguments visible.
             brush->setLinkGUIDs("LIB", "ELEMENT");
             EXPECT_EQ(brush->linkGroupGUID(), "LIB");
             EXPECT_EQ(brush->linkAssetGUID(), "ELEMENT");
         }},
        {"an empty creation date is made once and kept",
         preset("B1", "ribbonBrush", R"("tags": {"type": "char", "value": "soft"},)"),
         [](ResolverCache& cache) {
             auto brush = cache.GetBrushByGUID("B1");
             {
                 ResolverCacheAutoLock lock(&cache);
                 // Replaces the date that preset() wrote, so the accessor finds the member present
                 // but empty.
                 presetInDocument(cache, "B1")->objectForKey("creationDate").dictionary()->setObject("", "value");
             }
             const std::string first = brush->creationDate();
             // Twenty characters is the length of the form 2015-06-30T14:05:09Z.
             EXPECT_EQ(first.size(), 20u);
             EXPECT_EQ(brush->creationDate(), first);
             EXPECT_EQ(brush->tags(), "soft");
             EXPECT_EQ(brush->description(), "");
         }},
    };
}

TEST(RecordCasesTest, EachDefinitionReadsAsDocumented)
{
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.name);
        // A new cache for each case, because the cases all use "B1" and several of them change the
        // document.
        ResolverCache cache;
        ASSERT_TRUE(cache.mergeSampleDataJSON(R"({"GUID": "T1", "ColorMode": "gray", "Channels": 0})", false));
        // Three bytes are enough to give the texture data; without a plane the cases that expect
        // FullyLoaded to be true would fail.
        cache.GetBrushTextureByGUID("T1")->setPlane(Texture::kAlphaPlane, {1, 2, 3});
        // The merge returns the GUID of the definition it took in. A mismatch means that the JSON
        // was not read as intended, so the whole test stops and prints it.
        ASSERT_EQ(cache.mergeActionDataJSON(c.definition, false), "B1") << c.definition;
        c.check(cache);
    }
}

TEST(RecordCasesTest, AccessorsOfAVanishedDefinitionKeepTheirLastAnswers)
{
    ResolverCache cache;
    cache.mergeActionDataJSON(preset("B1", "ribbonBrush", R"("tags": {"type": "char", "value": "soft"},)"), false);
    // These shared pointers keep the brush objects alive after the cache has erased the
    // definition.
    std::shared_ptr<Brush> brush = cache.GetBrushByGUID("B1");
    auto ribbon = RibbonBrush::Get(&cache, "B1");
    // The tags must be read once before the erase, as the later check expects that answer to be
    // kept.
    EXPECT_EQ(brush->tags(), "soft");
    ASSERT_TRUE(cache.EraseByGUID("B1"));
    EXPECT_EQ(brush->tags(), "soft");
    EXPECT_EQ(brush->Class(), "ribbonBrush");
    // There is no definition left to write to, so the call reports that nothing changed.
    EXPECT_FALSE(brush->addGroupMember(kMemberA));
    // The ribbon values were not asked for before the erase, and they come out as the defaults of
    // a ribbon without keys.
    EXPECT_EQ(ribbon->RightEdgePercentage(), 100.0f);
    EXPECT_EQ(ribbon->Flow(), 100.0f);
    EXPECT_FALSE(ribbon->Fade());
}

TEST(RecordCasesTest, ABrushNoSharedPointerOwnsRefusesItsAccessors)
{
    ResolverCache cache;
    // A local object has no shared pointer owning it, the condition under which shared_from_this
    // throws std::bad_weak_ptr. Construction itself succeeds, even though no "B1" was merged; only
    // the accessors refuse.
    RibbonBrush unowned(&cache, "B1");
    EXPECT_THROW(unowned.name(), std::bad_weak_ptr);
    EXPECT_THROW(unowned.Flow(), std::bad_weak_ptr);
}

} // namespace
} // namespace brushdata
