/*
 * Checks which nodes an SXMPIterator visits, in what order and under what names. Walk turns the
 * remaining visits into strings of namespace, path, value and hexadecimal options, so whole walks
 * can be compared at once. The fixture gives each test an object with one localized title, and
 * tests add to it before they start a walk. Calls to Next and Skip share the iterator's position,
 * so a Walk on a used iterator lists only what is left.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

#include <memory>

namespace iterator_test {

using namespace xmpclient;
// Named here, so a batch neighbour's own kNS does not make it ambiguous.
using xmpclient::kNS;

namespace {

// Held as std::string because two string literals cannot be joined with +.
const std::string DC = kXMP_NS_DC;
const std::string XML = kXMP_NS_XML;

class IteratorTest : public ClientTest {
protected:
    // The base class must run first, as it initializes the toolkit and registers the tst prefix.
    void SetUp() override
    {
        ClientTest::SetUp();
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Hello");
    }
    SXMPMeta meta;
};

struct WalkCase {
    const char* name;
    const char* schemaNS;
    const char* propName;
    XMP_OptionBits options;
    std::vector<std::string> expected;
};

// The expected options are hexadecimal: 80000000 marks a schema node, 1E00 the alt-text array, 50
// an item with qualifiers (10) and a language (40), and 20 a qualifier. A schema node has neither
// path nor value, hence the three bars in a row. An item with a qualifier still counts as a leaf,
// and asking for something that does not exist gives an empty walk, not an error.
TEST_F(IteratorTest, WalksOfTheTitle)
{
    const std::vector<WalkCase> cases = {
        {"whole object",
         "",
         "",
         0,
         {DC + "||" + "|80000000", DC + "|dc:title||1E00", DC + "|dc:title[1]|Hello|50",
          DC + "|dc:title[1]/?xml:lang|x-default|20"}},
        {"one schema",
         kXMP_NS_DC,
         "",
         0,
         {DC + "||" + "|80000000", DC + "|dc:title||1E00", DC + "|dc:title[1]|Hello|50",
          DC + "|dc:title[1]/?xml:lang|x-default|20"}},
        {"one property",
         kXMP_NS_DC,
         "title",
         0,
         {DC + "|dc:title||1E00", DC + "|dc:title[1]|Hello|50", DC + "|dc:title[1]/?xml:lang|x-default|20"}},
        {"leaf nodes",
         "",
         "",
         kXMP_IterJustLeafNodes,
         {DC + "|dc:title[1]|Hello|50", DC + "|dc:title[1]/?xml:lang|x-default|20"}},
        {"leaf names carry their own namespace",
         "",
         "",
         kXMP_IterJustLeafName,
         {DC + "||" + "|80000000", DC + "|dc:title||1E00", "|[1]|Hello|50", XML + "|xml:lang|x-default|20"}},
        {"leaf nodes by leaf name",
         kXMP_NS_DC,
         "",
         kXMP_IterJustLeafNodes | kXMP_IterJustLeafName,
         {"|[1]|Hello|50", XML + "|xml:lang|x-default|20"}},
        {"without qualifiers",
         "",
         "",
         kXMP_IterOmitQualifiers,
         {DC + "||" + "|80000000", DC + "|dc:title||1E00", DC + "|dc:title[1]|Hello|50"}},
        {"children of a schema", kXMP_NS_DC, "", kXMP_IterJustChildren, {DC + "|dc:title||1E00"}},
        {"children of the object are its schemas", "", "", kXMP_IterJustChildren, {DC + "||" + "|80000000"}},
        {"children of a property", kXMP_NS_DC, "title", kXMP_IterJustChildren, {DC + "|dc:title[1]|Hello|50"}},
        {"an item by its path",
         kXMP_NS_DC,
         "title[1]",
         0,
         {DC + "|dc:title[1]|Hello|50", DC + "|dc:title[1]/?xml:lang|x-default|20"}},
        {"a missing property", kXMP_NS_DC, "creator", 0, {}},
        {"a missing schema", kNS, "", 0, {}},
    };
    for (const WalkCase& c : cases)
        EXPECT_EQ(Walk(meta, c.schemaNS, c.propName, c.options), c.expected) << c.name;
}

// The struct and the bag are missing from a leaf walk, but their contents appear, schema by schema
// in the order the schemas were created. By leaf name, a field keeps its namespace while an array
// item has none.
TEST_F(IteratorTest, StructFieldsAndSeveralSchemas)
{
    meta.SetStructField(kNS, "s", kNS, "f", "1");
    meta.AppendArrayItem(kNS, "bag", kXMP_PropValueIsArray, "a");
    const std::string T = kNS;
    EXPECT_EQ(Walk(meta, "", "", kXMP_IterJustLeafNodes),
              (std::vector<std::string>{DC + "|dc:title[1]|Hello|50", DC + "|dc:title[1]/?xml:lang|x-default|20",
                                        T + "|tst:s/tst:f|1|0", T + "|tst:bag[1]|a|0"}));
    EXPECT_EQ(
        Walk(meta, "", "", kXMP_IterJustLeafNodes | kXMP_IterJustLeafName),
        (std::vector<std::string>{"|[1]|Hello|50", XML + "|xml:lang|x-default|20", T + "|tst:f|1|0", "|[1]|a|0"}));
}

// The iterator works on the object itself, not on a snapshot. With title visited, format is
// deleted and source changed, so the next call passes over format and returns source with its new
// value. A finished walk stays finished when Next is called again.
TEST_F(IteratorTest, ChangesBetweenCallsAreSeenLive)
{
    meta.SetProperty(kXMP_NS_DC, "format", "image/png");
    meta.SetProperty(kXMP_NS_DC, "source", "drawing");
    SXMPIterator iter(meta, kXMP_NS_DC, "", kXMP_IterJustChildren);
    std::string path, value;
    ASSERT_TRUE(iter.Next(nullptr, &path));
    EXPECT_EQ(path, "dc:title");
    meta.DeleteProperty(kXMP_NS_DC, "format");
    meta.SetProperty(kXMP_NS_DC, "source", "changed");
    ASSERT_TRUE(iter.Next(nullptr, &path, &value));
    EXPECT_EQ(path + "=" + value, "dc:source=changed");
    EXPECT_FALSE(iter.Next());
    EXPECT_FALSE(iter.Next());
}

TEST_F(IteratorTest, Skips)
{
    meta.SetProperty(kXMP_NS_DC, "format", "image/png");
    meta.SetProperty(kNS, "p", "1");
    const std::string T = kNS;

    SXMPIterator subtree(meta);
    std::string path;
    // The first call returns the schema node and the second the title, so Skip acts on the title.
    ASSERT_TRUE(subtree.Next(nullptr, &path));
    ASSERT_TRUE(subtree.Next(nullptr, &path));
    ASSERT_EQ(path, "dc:title");
    // Leaves out the title's item and its language, then goes on with dc:format.
    subtree.Skip(kXMP_IterSkipSubtree);
    EXPECT_EQ(Walk(subtree),
              (std::vector<std::string>{DC + "|dc:format|image/png|0", T + "||" + "|80000000", T + "|tst:p|1|0"}));

    SXMPIterator siblings(meta);
    ASSERT_TRUE(siblings.Next());
    ASSERT_TRUE(siblings.Next(nullptr, &path));
    ASSERT_EQ(path, "dc:title");
    // Also drops the title's later siblings, so dc:format is not visited and the walk resumes at
    // the next schema.
    siblings.Skip(kXMP_IterSkipSiblings);
    EXPECT_EQ(Walk(siblings), (std::vector<std::string>{T + "||" + "|80000000", T + "|tst:p|1|0"}));

    // Skipping the rest of an item's qualifiers goes on with that item's children and siblings.
    SXMPIterator qualifiers(meta, kXMP_NS_DC, "title");
    // Three calls pass the array, its item and the item's language qualifier.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(qualifiers.Next(nullptr, &path));
    ASSERT_EQ(path, "dc:title[1]/?xml:lang");
    qualifiers.Skip(kXMP_IterSkipSiblings);
    // The item has no children and no siblings, so nothing is left here.
    EXPECT_FALSE(qualifiers.Next());

    SXMPIterator bad(meta);
    EXPECT_EQ(Raised([&] { bad.Skip(0); }), (Failure{103, "Must specify what to skip"}));
    EXPECT_EQ(Raised([&] { bad.Skip(4); }), (Failure{103, "Undefined options"}));
    // An unsupported kind is refused by the constructor, before any call to Next.
    EXPECT_EQ(Raised([&] { SXMPIterator kind(meta, 1); }), (Failure{103, "Unsupported iteration kind"}));
}

TEST_F(IteratorTest, OutlivesItsMetadataObject)
{
    std::unique_ptr<SXMPIterator> iter;
    {
        SXMPMeta local;
        local.SetProperty(kNS, "kept", "alive");
        iter = std::make_unique<SXMPIterator>(local, kNS, "", 0);
        // Copying and assigning back must leave the iterator with its own hold on the object,
        // because the copy and the local object both go away at the end of this block.
        SXMPIterator copy(*iter);
        *iter = copy;
    }
    // The walk holds the object; under AddressSanitizer a walk of freed memory would stop here.
    const std::string T = kNS;
    EXPECT_EQ(Walk(*iter), (std::vector<std::string>{T + "||" + "|80000000", T + "|tst:kept|alive|0"}));
    iter.reset();
}

} // namespace

} // namespace iterator_test
