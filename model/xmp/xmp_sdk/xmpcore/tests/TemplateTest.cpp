/*
 * Builds small metadata objects through the client interface, runs ApplyTemplate, RemoveProperties
 * or DuplicateSubtree on them, and compares the outcome as a flat list of leaves, so order is
 * pinned as well as content. Starting objects are cloned where several runs must begin from the
 * same state. Refused calls are compared by the id and message that Raised hands back, where an
 * empty Failure means that nothing was thrown. The refused copies are also checked for leaving the
 * destination as it was.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

namespace template_test {

using namespace xmpclient;
// Named here, so a batch neighbour's own kNS does not make it ambiguous.
using xmpclient::kNS;

namespace {

class TemplateTest : public ClientTest {
protected:
    // Every property of the object as "path=value", leaves only, in walk order.
    static std::vector<std::string> Leaves(const SXMPMeta& meta)
    {
        std::vector<std::string> leaves;
        SXMPIterator iter(meta, kXMP_IterJustLeafNodes);
        std::string path, value;
        // The schema argument is skipped because each path already carries its prefix. Qualifiers
        // come out as entries of their own, such as dc:title[1]/?xml:lang.
        while (iter.Next(nullptr, &path, &value))
            leaves.push_back(path + "=" + value);
        return leaves;
    }

    static void AddLang(SXMPMeta& meta, XMP_StringPtr lang, XMP_StringPtr value)
    {
        // The item goes in at the end, whatever its language, so the caller decides the order.
        // Counting after the append gives the new item's index, since arrays start at 1: the
        // second call on an object addresses title[2].
        meta.AppendArrayItem(kXMP_NS_DC, "title", kXMP_PropArrayIsAltText, value);
        const std::string item = "title[" + std::to_string(meta.CountArrayItems(kXMP_NS_DC, "title")) + "]";
        meta.SetQualifier(kXMP_NS_DC, item.c_str(), kXMP_NS_XML, "lang", lang);
    }

    static std::string Value(const SXMPMeta& meta, XMP_StringPtr ns, XMP_StringPtr path)
    {
        std::string value;
        // The marker keeps an absent property apart from one that exists with an empty value.
        return meta.GetProperty(ns, path, &value, nullptr) ? value : "<missing>";
    }
};

using Texts = std::vector<std::string>;

TEST_F(TemplateTest, ApplyTemplateOptions)
{
    // The template shares only "a" with this object. CreatorTool and format count as internal
    // here, Label does not, which is what separates the clearing rows below.
    SXMPMeta working;
    working.SetProperty(kNS, "a", "old");
    working.SetProperty(kNS, "gone", "x");
    working.SetProperty(kXMP_NS_XMP, "CreatorTool", "Pelloc");
    working.SetProperty(kXMP_NS_XMP, "Label", "red");
    working.SetProperty(kXMP_NS_DC, "format", "image/png");
    SXMPMeta tmpl;
    tmpl.SetProperty(kNS, "a", "new");
    tmpl.SetProperty(kNS, "b", "added");
    tmpl.SetProperty(kXMP_NS_XMP, "ModifyDate", "2026-12-17");

    struct Row {
        XMP_OptionBits options;
        Texts expected;
    };
    // Read the rows against each other. Going from 0x10 to 0x11 lets clearing reach CreatorTool
    // and format too. 0x08 adds "b" but keeps the old "a", while 0x02 replaces "a" and adds "b" as
    // well. ModifyDate arrives only in rows that also have bit 0x01. 0x1B clears and then merges,
    // so just the template's properties are left.
    const Row rows[] = {
        // Clearing spares internal properties and drops what the template lacks.
        {0x10, {"tst:a=old", "xmp:CreatorTool=Pelloc", "dc:format=image/png"}},
        {0x11, {"tst:a=old"}},
        {0x08,
         {"tst:a=old", "tst:gone=x", "tst:b=added", "xmp:CreatorTool=Pelloc", "xmp:Label=red", "dc:format=image/png"}},
        {0x02,
         {"tst:a=new", "tst:gone=x", "tst:b=added", "xmp:CreatorTool=Pelloc", "xmp:Label=red", "dc:format=image/png"}},
        {0x0B,
         {"tst:a=new", "tst:gone=x", "tst:b=added", "xmp:CreatorTool=Pelloc", "xmp:Label=red",
          "xmp:ModifyDate=2026-12-17", "dc:format=image/png"}},
        {0x1B, {"tst:a=new", "tst:b=added", "xmp:ModifyDate=2026-12-17"}},
    };
    for (const Row& row : rows) {
        // A fresh clone per row keeps one row's deletions out of the next.
        SXMPMeta w = working.Clone();
        SXMPUtils::ApplyTemplate(&w, tmpl, row.options);
        // The order matters: an added ModifyDate is expected behind the other xmp properties,
        // ahead of dc:format, not at the end of the list.
        EXPECT_EQ(Leaves(w), row.expected) << std::hex << row.options;
    }
}

TEST_F(TemplateTest, EmptyTemplateValuesDeleteOnlyWithoutClearing)
{
    SXMPMeta working;
    working.SetProperty(kNS, "a", "old");
    working.SetProperty(kNS, "b", "old");
    SXMPMeta tmpl;
    tmpl.SetProperty(kNS, "a", "");
    tmpl.SetProperty(kNS, "b", "new");

    SXMPMeta deleting = working.Clone();
    // The empty template value deletes "a", and "b" is replaced although no other bit is set.
    SXMPUtils::ApplyTemplate(&deleting, tmpl, 0x04);
    EXPECT_EQ(Leaves(deleting), (Texts{"tst:b=new"}));

    SXMPMeta clearing = working.Clone();
    // With 0x10 added, the empty value no longer deletes. The template does name "a", so clearing
    // leaves it with its old value, and "b" is still replaced.
    SXMPUtils::ApplyTemplate(&clearing, tmpl, 0x14);
    EXPECT_EQ(Leaves(clearing), (Texts{"tst:a=old", "tst:b=new"}));
}

TEST_F(TemplateTest, MergingCompositeValues)
{
    SXMPMeta working;
    AddLang(working, "fr-FR", "Bonjour");
    working.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "a");
    working.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "b");
    working.SetStructField(kNS, "kept", kNS, "f1", "old");
    working.SetStructField(kNS, "emptied", kNS, "f1", "old");

    SXMPMeta tmpl;
    // The default language is deliberately second here, so that the merge has to move it to the
    // front.
    AddLang(tmpl, "de-DE", "Hallo");
    AddLang(tmpl, "x-default", "Hello");
    tmpl.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "b");
    tmpl.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "c");
    tmpl.SetStructField(kNS, "kept", kNS, "f1", "");
    tmpl.SetStructField(kNS, "kept", kNS, "f2", "new");
    tmpl.SetStructField(kNS, "emptied", kNS, "f1", "");

    SXMPUtils::ApplyTemplate(&working, tmpl, 0x04 | 0x08);
    // Hello takes the first place as x-default, Bonjour stays, and Hallo is appended. The subject
    // arrays merge by value: "b" is in both and appears once, "c" is added. In "kept" the empty f1
    // deletes the old field while f2 is added.
    EXPECT_EQ(Leaves(working), (Texts{"dc:title[1]=Hello", "dc:title[1]/?xml:lang=x-default", "dc:title[2]=Bonjour",
                                      "dc:title[2]/?xml:lang=fr-FR", "dc:title[3]=Hallo", "dc:title[3]/?xml:lang=de-DE",
                                      "dc:subject[1]=a", "dc:subject[2]=b", "dc:subject[3]=c", "tst:kept/tst:f2=new"}));
    // Its only field was deleted, and the struct must go with it instead of staying behind empty.
    EXPECT_FALSE(working.DoesPropertyExist(kNS, "emptied"));
}

TEST_F(TemplateTest, RemoveProperties)
{
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T");
    meta.SetProperty(kXMP_NS_DC, "format", "image/png");
    meta.SetProperty(kXMP_NS_XMP, "ModifyDate", "2026-12-17");
    meta.SetProperty(kNS, "p", "1");

    SXMPMeta all = meta.Clone();
    // Without options, only external properties go, so format and ModifyDate survive until the
    // second call asks for all.
    SXMPUtils::RemoveProperties(&all);
    EXPECT_EQ(Leaves(all), (Texts{"dc:format=image/png", "xmp:ModifyDate=2026-12-17"}));
    SXMPUtils::RemoveProperties(&all, nullptr, nullptr, kXMPUtil_DoAllProperties);
    EXPECT_EQ(Leaves(all), Texts{});

    SXMPMeta byName = meta.Clone();
    // Naming an internal property is not enough to remove it; format is still listed below until
    // the call that passes kXMPUtil_DoAllProperties.
    SXMPUtils::RemoveProperties(&byName, kXMP_NS_DC, "format");
    SXMPUtils::RemoveProperties(&byName, kNS, "p");
    // A name that does not exist is passed over without an error.
    SXMPUtils::RemoveProperties(&byName, kNS, "missing");
    EXPECT_EQ(Leaves(byName), (Texts{"dc:title[1]=T", "dc:title[1]/?xml:lang=x-default", "dc:format=image/png",
                                     "xmp:ModifyDate=2026-12-17"}));
    // "p" was the only property in its schema, so the schema entry itself must be gone from the
    // dump.
    EXPECT_EQ(Dump(byName).find("client/"), std::string::npos);
    SXMPUtils::RemoveProperties(&byName, kXMP_NS_DC, "format", kXMPUtil_DoAllProperties);
    EXPECT_FALSE(byName.DoesPropertyExist(kXMP_NS_DC, "format"));

    SXMPMeta bySchema = meta.Clone();
    SXMPUtils::RemoveProperties(&bySchema, kXMP_NS_DC);
    EXPECT_EQ(Leaves(bySchema), (Texts{"dc:format=image/png", "xmp:ModifyDate=2026-12-17", "tst:p=1"}));

    // Aliases of a schema lead to the properties they stand for.
    SXMPMeta aliases = meta.Clone();
    SXMPUtils::RemoveProperties(&aliases, kXMP_NS_Tamsor, nullptr, kXMPUtil_IncludeAliases);
    // tamsor:Title stands for the x-default item of dc:title.
    EXPECT_EQ(aliases.CountArrayItems(kXMP_NS_DC, "title"), 0);
    EXPECT_TRUE(aliases.DoesPropertyExist(kXMP_NS_DC, "format"));

    EXPECT_EQ(Raised([&] { SXMPUtils::RemoveProperties(&all, "", "dc:title"); }),
              (Failure{4, "Property name requires schema namespace"}));
    EXPECT_EQ(Raised([&] { SXMPUtils::RemoveProperties(nullptr); }), (Failure{4, "Null output SXMPMeta pointer"}));
}

TEST_F(TemplateTest, DuplicateSubtree)
{
    SXMPMeta meta;
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ann");
    meta.SetQualifier(kXMP_NS_DC, "creator[1]", kNS, "role", "author");
    meta.SetStructField(kNS, "s", kNS, "f", "1");
    meta.SetProperty(kNS, "plain", "p");

    // Source and destination may be the same object as long as the subtrees are separate.
    // Qualifiers travel with the items.
    SXMPUtils::DuplicateSubtree(meta, &meta, kXMP_NS_DC, "creator", kXMP_NS_DC, "contributor");
    EXPECT_EQ(Value(meta, kXMP_NS_DC, "contributor[1]"), "Ann");
    EXPECT_EQ(Value(meta, kXMP_NS_DC, "contributor[1]/?tst:role"), "author");

    // Null destination names copy to the same place in another object.
    SXMPMeta other;
    SXMPUtils::DuplicateSubtree(meta, &other, kNS, "s");
    EXPECT_EQ(Value(other, kNS, "s/tst:f"), "1");

    // Whole tree into an empty struct, and a struct back out into an empty tree.
    SXMPMeta holder;
    // The receiving struct has to exist and be empty before a whole tree can be copied into it.
    holder.SetProperty(kNS, "all", nullptr, kXMP_PropValueIsStruct);
    // "*" in place of a namespace selects the whole tree, and the root name beside it then has no
    // effect: "any", "x" and null are all passed in this test. Top-level properties become fields
    // under their own prefix, as in all/dc:creator.
    EXPECT_EQ(Raised([&] { SXMPUtils::DuplicateSubtree(meta, &holder, "*", "any", kNS, "all"); }), Failure{});
    EXPECT_EQ(Value(holder, kNS, "all/dc:creator[1]"), "Ann");
    EXPECT_EQ(Value(holder, kNS, "all/tst:plain"), "p");
    SXMPMeta unpacked;
    EXPECT_EQ(Raised([&] { SXMPUtils::DuplicateSubtree(holder, &unpacked, kNS, "all", "*", nullptr); }), Failure{});
    EXPECT_EQ(Leaves(unpacked), Leaves(meta));

    // A full destination is refused unless it may be cleared.
    SXMPMeta replaced;
    replaced.SetProperty(kNS, "old", "o");
    EXPECT_EQ(
        Raised([&] { SXMPUtils::DuplicateSubtree(holder, &replaced, kNS, "all", "*", nullptr, kXMP_DeleteExisting); }),
        Failure{});
    EXPECT_EQ(Leaves(replaced), Leaves(meta));

    struct Refusal {
        const char* name;
        // A pointer, because some refusals depend on whether the source is the destination object
        // itself (&meta) or a separate object with equal content (&full).
        const SXMPMeta* source;
        XMP_StringPtr sourceNS, sourceRoot, destNS, destRoot;
        Failure failure;
    };
    SXMPMeta full = meta.Clone();
    const Refusal refusals[] = {
        {"tree onto itself", &meta, "*", "x", kNS, "s", {4, "Can't duplicate tree onto itself"}},
        {"struct onto its own tree", &meta, kNS, "s", "*", "x", {4, "Can't duplicate tree onto itself"}},
        {"tree to tree", &full, "*", "x", "*", "x", {4, "Use Clone for full tree to full tree"}},
        {"into a simple value", &full, "*", "x", kNS, "plain", {102, "Destination must be an existing struct"}},
        {"into a full struct", &full, "*", "x", kNS, "s", {102, "Destination must be an empty struct"}},
        {"a simple value to a tree", &full, kNS, "plain", "*", "x", {102, "Source must be an existing struct"}},
        {"a struct to a full tree", &full, kNS, "s", "*", "x", {102, "Destination tree must be empty"}},
        {"a missing source", &meta, kNS, "missing", kNS, "new", {102, "Can't find source subtree"}},
        {"an existing destination",
         &meta,
         kXMP_NS_DC,
         "creator",
         kXMP_NS_DC,
         "contributor",
         {102, "Destination subtree must not exist"}},
        {"into itself",
         &meta,
         kNS,
         "s",
         kNS,
         "s/tst:inner/tst:deeper",
         {102, "Destination subtree is within the source subtree"}},
        {"into its own item",
         &meta,
         kXMP_NS_DC,
         "creator",
         kXMP_NS_DC,
         "creator[1]/?tst:copy",
         {102, "Destination subtree is within the source subtree"}},
        {"no source schema", &meta, "", "s", kNS, "t", {101, "Empty source schema URI"}},
        {"no source root", &meta, kNS, "", kNS, "t", {102, "Empty source root name"}},
    };
    for (const Refusal& r : refusals) {
        // A refused copy must not leave half-built nodes behind. The rows rely on this too, as
        // they all write to the same object.
        const std::string before = Dump(meta);
        EXPECT_EQ(Raised([&] {
                      SXMPUtils::DuplicateSubtree(*r.source, &meta, r.sourceNS, r.sourceRoot, r.destNS, r.destRoot);
                  }),
                  r.failure)
            << r.name;
        EXPECT_EQ(Dump(meta), before) << r.name;
    }
    EXPECT_EQ(Raised([&] { SXMPUtils::DuplicateSubtree(meta, nullptr, kNS, "s"); }),
              (Failure{4, "Null output SXMPMeta pointer"}));
}

} // namespace

} // namespace template_test
