/*
 * Checks how XMP path strings become steps and how those steps find, create or refuse nodes in a
 * property tree. A fixture fills one tree with a plain value, an array, an array of structs and a
 * qualified property. Most lookups then run in two stages: ExpandXPath parses the text against the
 * registered namespaces, and FindNode walks the resulting steps from the tree's root. The tests
 * cover errors from either stage, the exact steps produced, creation rules, aliases, and stored
 * positions that must outlive edits to their list. Where a lookup must leave no trace, a dump
 * taken beforehand is compared with one taken after it.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

namespace path_tests {

using namespace xmptest;

namespace {

constexpr const char* kNS = "http://ns.example.com/pathtest/1.0/";

class PathTest : public CoreTest {
protected:
    // GoogleTest builds a fresh fixture object for each test, so a test may edit the tree without
    // affecting the others.
    void SetUp() override
    {
        CoreTest::SetUp();
        // Comes first because the property names below use the "ns:" prefix, which has to be known
        // before a path can be expanded.
        XMPMeta::RegisterNamespace(kNS, "ns", nullptr, nullptr);
        meta.SetProperty(kNS, "ns:simple", "plain", 0);
        meta.AppendArrayItem(kNS, "ns:arr", kXMP_PropValueIsArray, "one", 0);
        // A null value with the struct option appends an empty struct. It has to exist before the
        // next line can address it as ns:structs[1].
        meta.AppendArrayItem(kNS, "ns:structs", kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
        // The apostrophe in the value is deliberate: the selector lookups have to match it both as
        // a doubled quote and inside the other kind of quote.
        meta.SetStructField(kNS, "ns:structs[1]", kNS, "f", "it's", 0);
        meta.SetProperty(kNS, "ns:lang", "hello", 0);
        meta.SetQualifier(kNS, "ns:lang", kXMP_NS_XML, "lang", "en-US", 0);
    }

    // Runs both stages, so an error may come from either one. A path refused by ExpandXPath never
    // reaches the tree, while null means the path was sound but led to no node.
    XMP_Node* Lookup(const char* schema, const char* path, bool create, XMP_OptionBits leaf = 0)
    {
        XMP_ExpandedXPath expanded;
        ExpandXPath(schema, path, &expanded);
        return FindNode(&meta.tree, expanded, create, leaf);
    }

    XMPMeta meta;
};

// One refused path, with the error code and message that both stay part of the expectation.
struct PathCase {
    const char* schema;
    const char* path;
    Failure expected;
    bool onlyWhenCreating = false; // the lookup gives up at a missing node before it can fail
};

// The first group mostly names ns:a and ns:s, which SetUp does not make, so these rows fail on
// their text alone. The second group depends on what SetUp built: ns:simple has no items, and the
// items of ns:arr are not structs. Changing the fixture can therefore change which error a row
// gets.
const PathCase kBadPaths[] = {
    // Refused while expanding.
    {kXMP_NS_DC, "", {102, "Empty initial XPath step"}},
    {kXMP_NS_DC, "[1]", {102, "Empty initial XPath step"}},
    {"", "dc:title", {101, "Schema namespace URI is required"}},
    {kXMP_NS_DC, "@xml:lang", {102, "Top level name must not be a qualifier"}},
    {kXMP_NS_DC, "?dc:q", {102, "Top level name must not be a qualifier"}},
    {"http://ns.example.com/nobody/", "x:y", {101, "Unregistered schema namespace URI"}},
    {kXMP_NS_DC, "xmp:title", {101, "Schema namespace URI and prefix mismatch"}},
    {kXMP_NS_DC, "1title", {102, "Bad XML name"}},
    {kXMP_NS_DC, ":title", {102, "Empty XML name"}},
    {kNS, "ns:a/", {102, "Empty XPath step"}},
    {kNS, "ns:a//ns:b", {102, "Empty XPath step"}},
    {kNS, "ns:a[", {102, "Missing ']' or '=' for array index"}},
    {kNS, "ns:a[1", {102, "Missing ']' for integer array index"}},
    {kNS, "ns:a[1x]", {102, "Missing ']' for integer array index"}},
    {kNS, "ns:a*ns:b", {102, "Missing '[' after '*'"}},
    {kNS, "ns:a[last()x]", {102, "Invalid non-numeric array index"}},
    {kNS, "ns:a[first]", {102, "Invalid non-numeric array index"}},
    {kNS, "ns:a[ns:f=x]", {102, "Invalid quote in array selector"}},
    {kNS, "ns:a[ns:f='x]", {102, "No terminating quote for array selector"}},
    {kNS, "ns:a[ns:f='x'", {102, "Missing ']' for array index"}},
    {kNS, "ns:a[ns:f='x'y]", {102, "Missing ']' for array index"}},
    {kNS, "ns:a[@ns:q='x']", {102, "Only xml:lang allowed with '@'"}},
    {kNS, "ns:a/@ns:q", {102, "Only xml:lang allowed with '@'"}},
    {kNS, "ns:a[?='x']", {102, "Empty qualified name"}},
    {kNS, "ns:s/f", {102, "Ill-formed qualified name"}},
    {kNS, "ns:s/:f", {102, "Ill-formed qualified name"}},
    {kNS, "ns:s/zz:f", {102, "Unknown namespace prefix for qualified name"}},
    {kNS, "ns:s/ns:1f", {102, "Bad XML name"}},
    {kNS, "ns:s/ns:a b", {102, "Bad XML name"}},
    {kNS, "ns:s/ns:", {102, "Empty XML name"}},
    // Expanded, then refused by the lookup.
    {kNS, "ns:arr[0]", {102, "Array index must be larger than zero"}},
    {kNS, "ns:arr[99999999999]", {102, "Array index overflow"}},
    {kNS, "ns:simple[1]", {102, "Indexing applied to non-array"}},
    {kNS, "ns:new[1]", {102, "Indexing applied to non-array"}, true},
    {kNS, "ns:new[1]/ns:f", {102, "Indexing applied to non-array"}, true},
    {kNS, "ns:simple/ns:f", {102, "Named children only allowed for schemas and structs"}},
    {kNS, "ns:arr/ns:f", {102, "Named children only allowed for schemas and structs"}},
    {kNS, "ns:arr[ns:f='x']", {102, "Field selector must be used on array of struct"}},
    {kNS, "ns:simple[?xml:lang='en']", {102, "Indexing applied to non-array"}},
    {"http://ns.example.com/pathtest/other/", "o:x", {101, "Unregistered schema namespace URI"}},
};

TEST_F(PathTest, BadPathsRaiseTheirErrorAndLeaveTheTreeAsItWas)
{
    // Taken once for the whole table, so a node left behind by one row also shows up as a
    // difference in the rows after it.
    const std::string before = Dump(meta);
    for (const PathCase& c : kBadPaths) {
        // Creating is the harder case. For ns:new[1] the lookup may make ns:new before it finds
        // that it cannot be indexed, and that node must be gone again once the error is out.
        for (bool create : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (create ? " (create)" : ""));
            // An empty Failure means nothing was raised. Without create, ns:new[1] stops at the
            // absent ns:new and returns null, so the indexing error is expected only on the second
            // pass.
            const Failure expected = (c.onlyWhenCreating && !create) ? Failure{} : c.expected;
            EXPECT_EQ(Raised([&] { Lookup(c.schema, c.path, create); }), expected);
            EXPECT_EQ(Dump(meta), before);
        }
    }
}

TEST_F(PathTest, ExpansionOfRootAndSteps)
{
    // The same property with and without its prefix. Both must expand to the schema step followed
    // by the prefixed name, so later stages need not care how the caller wrote it.
    XMP_ExpandedXPath plain, prefixed;
    ExpandXPath(kXMP_NS_DC, "title", &plain);
    ExpandXPath(kXMP_NS_DC, "dc:title", &prefixed);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(prefixed.size(), 2u);
    for (const auto* path : {&plain, &prefixed}) {
        EXPECT_EQ((*path)[0].step, kXMP_NS_DC);
        EXPECT_EQ((*path)[0].options, kXMP_SchemaNode);
        EXPECT_EQ((*path)[1].step, "dc:title");
        EXPECT_EQ((*path)[1].options, kXMP_StructFieldStep);
    }

    XMP_ExpandedXPath steps;
    ExpandXPath(kNS, "ns:a/[1]/*[last()]/ns:b/@xml:lang/?ns:q[?xml:lang=\"x\"\"y\"][ns:f='z']", &steps);
    const std::vector<std::pair<std::string, XMP_OptionBits>> expected = {
        {kNS, kXMP_SchemaNode},
        {"ns:a", kXMP_StructFieldStep},
        {"[1]", kXMP_ArrayIndexStep},
        {"[last()]", kXMP_ArrayLastStep},
        {"ns:b", kXMP_StructFieldStep},
        {"?xml:lang", kXMP_QualifierStep},
        {"?ns:q", kXMP_QualifierStep},
        {"[?xml:lang=\"x\"\"y\"]", kXMP_QualSelectorStep},
        {"[ns:f='z']", kXMP_FieldSelectorStep},
    };
    // Stops the test on a size mismatch, since the loop indexes both lists together.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].step, expected[i].first) << i;
        EXPECT_EQ(steps[i].options, expected[i].second) << i;
    }

    XMP_VarString name, value;
    // Step 7 is the xml:lang selector. The split drops the leading "?" and the outer quotes and
    // folds the doubled quote into one, so "x\"\"y" comes back as x"y.
    SplitNameAndValue(steps[7].step, &name, &value);
    EXPECT_EQ(name, "xml:lang");
    EXPECT_EQ(value, "x\"y");

    XMP_ExpandedXPath alias;
    ExpandXPath(kXMP_NS_XMP, "Author", &alias);
    // The alias flag is added to the root property's step, and the step's kind is kept beside it.
    EXPECT_EQ(alias[1].options, kXMP_StructFieldStep | kXMP_StepIsAlias);
}

TEST_F(PathTest, LookupsFindTheNamedNode)
{
    struct Case {
        const char* path;
        const char* value;
    };
    // ns:arr has a single item, so the index and last() rows reach the same node. The two selector
    // rows spell it's differently, once with '' inside single quotes and once plainly inside
    // double quotes.
    const Case cases[] = {
        {"ns:arr[1]", "one"},
        {"ns:arr[]", "one"},
        {"ns:arr[l]", "one"},
        {"ns:arr[last()]", "one"},
        {"ns:structs[ns:f='it''s']/ns:f", "it's"},
        {"ns:structs[ns:f=\"it's\"]/ns:f", "it's"},
        {"ns:lang/@xml:lang", "en-US"},
        {"ns:lang/?xml:lang", "en-US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const XMP_Node* node = Lookup(kNS, c.path, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->value, c.value);
    }
    // An index just past the end, a selector without a match and an absent property are ordinary
    // misses, which give null instead of an error.
    EXPECT_EQ(Lookup(kNS, "ns:arr[2]", false), nullptr);
    EXPECT_EQ(Lookup(kNS, "ns:structs[ns:f='other']", false), nullptr);
    EXPECT_EQ(Lookup(kNS, "ns:missing", false), nullptr);
}

TEST_F(PathTest, CreateMakesStructsAndItemsAndNothingOnAMiss)
{
    // Only the leaf is asked for, but its absent parent is made too. Since the next step is a
    // named field, ns:new has to become a struct.
    XMP_Node* field = Lookup(kNS, "ns:new/ns:f", true);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->options, 0u);
    EXPECT_EQ(field->parent->name, "ns:new");
    EXPECT_EQ(field->parent->options, kXMP_PropValueIsStruct);

    // The array holds one item, so [2] is the next free position and create may append there.
    XMP_Node* item = Lookup(kNS, "ns:arr[2]", true, kXMP_PropValueIsURI);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->options, kXMP_PropValueIsURI); // leaf options land on a node the lookup made
    EXPECT_EQ(meta.CountArrayItems(kNS, "ns:arr"), 2);

    const std::string before = Dump(meta);
    // With two items, [4] would leave a gap at [3], so nothing is made. The longer path must fail
    // the same way, without leaving a struct behind for its field.
    EXPECT_EQ(Lookup(kNS, "ns:arr[4]", true), nullptr);
    EXPECT_EQ(Lookup(kNS, "ns:arr[4]/ns:f", true), nullptr);
    EXPECT_EQ(Dump(meta), before);

    // An existing node keeps its options: only new leaves take the leaf options.
    EXPECT_EQ(Lookup(kNS, "ns:simple", true, kXMP_PropValueIsURI)->options, 0u);
}

TEST_F(PathTest, AliasesReachTheirActualProperty)
{
    XMPMeta empty;
    XMP_ExpandedXPath author;
    ExpandXPath(kXMP_NS_XMP, "xmp:Author", &author);
    // The alias leads to the first item of dc:creator. In an empty tree the schema node, the
    // ordered array and the item all have to be made on the way, which the checks below follow
    // upwards from the item.
    XMP_Node* item = FindNode(&empty.tree, author, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "[]");
    const XMP_Node* creator = item->parent;
    EXPECT_EQ(creator->name, "dc:creator");
    EXPECT_EQ(creator->options, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
    EXPECT_EQ(creator->children.size(), 1u);
    EXPECT_EQ(creator->parent->name, kXMP_NS_DC);

    // The x-default item is made in front of the items already there.
    empty.AppendArrayItem(kXMP_NS_DC, "title", kXMP_PropArrayIsAltText, "Bonjour", 0);
    empty.SetQualifier(kXMP_NS_DC, "title[1]", kXMP_NS_XML, "lang", "fr-FR", 0);
    ASSERT_EQ(empty.CountArrayItems(kXMP_NS_DC, "title"), 1);
    XMP_ExpandedXPath title;
    ExpandXPath(kXMP_NS_Tamsor, "tamsor:Title", &title);
    // This alias stands for the x-default item of dc:title. The list holds only "fr-FR", so a new
    // item is made rather than the French one being returned.
    XMP_Node* xd = FindNode(&empty.tree, title, true);
    ASSERT_NE(xd, nullptr);
    const XMP_Node* titles = xd->parent;
    // The array was appended with the alt-text flag alone, yet all the bits under the form mask
    // must be set.
    EXPECT_EQ(titles->options & kXMP_PropArrayFormMask, kXMP_PropArrayFormMask);
    ASSERT_EQ(titles->children.size(), 2u);
    EXPECT_EQ(titles->children[0], xd);
    EXPECT_EQ(xd->options, kXMP_PropHasQualifiers | kXMP_PropHasLang);
    EXPECT_EQ(xd->qualifiers[0]->value, "x-default");
    EXPECT_EQ(titles->children[1]->qualifiers[0]->value, "fr-FR");

    // Without create an alias finds what is there and changes nothing.
    XMP_ExpandedXPath authorOfEmpty;
    XMPMeta none;
    ExpandXPath(kXMP_NS_PDF, "pdf:Author", &authorOfEmpty);
    EXPECT_EQ(FindNode(&none.tree, authorOfEmpty, false), nullptr);
    // Not even an empty schema node may be left behind by a search without create.
    EXPECT_TRUE(none.tree.children.empty());
}

TEST_F(PathTest, PositionsSurviveTheEditsOfTheirList)
{
    XMP_ExpandedXPath path;
    ExpandXPath(kNS, "ns:arr[1]", &path);
    XMP_NodePtrPos pos;
    XMP_Node* first = FindNode(&meta.tree, path, false, 0, &pos);
    ASSERT_NE(first, nullptr);
    // The list goes from "one" to "zero", "one", and the append below adds "two". The saved
    // position must still lead to "one", now the second item.
    meta.SetArrayItem(kNS, "ns:arr", 1, "zero", kXMP_InsertBeforeItem); // shifts the item and grows the list
    meta.AppendArrayItem(kNS, "ns:arr", 0, "two", 0);
    ASSERT_EQ(*pos.Iter(), first);
    // Removes "one" through the saved position and leaves "zero", "two". Index 2 reading "two"
    // shows that neither neighbour was taken instead.
    DeleteSubtree(pos);
    std::string value;
    XMP_StringPtr text = nullptr;
    ASSERT_TRUE(meta.GetArrayItem(kNS, "ns:arr", 2, &text, nullptr, nullptr));
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(meta.CountArrayItems(kNS, "ns:arr"), 2);

    // A qualifier's position fixes its owner's bits when the qualifier goes.
    ExpandXPath(kNS, "ns:lang/?xml:lang", &path);
    FindNode(&meta.tree, path, false, 0, &pos);
    DeleteSubtree(pos);
    XMP_OptionBits options = 0;
    meta.GetProperty(kNS, "ns:lang", nullptr, nullptr, &options);
    // The language was the only qualifier of ns:lang, so both the general bit and the language bit
    // must be cleared.
    EXPECT_EQ(options & (kXMP_PropHasQualifiers | kXMP_PropHasLang), 0u);
}

} // namespace

} // namespace path_tests
