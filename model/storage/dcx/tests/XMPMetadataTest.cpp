// The XMP-backed composite metadata: identity, history, copy-on-write, editing, storage as a branch
// component, the three-way merge and ingredients. Packets are checked by ExifTool and python3's XML parser.

#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXMetadataIterator.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/testing/FileRoots.h"

#include <filesystem>

using namespace dcxtest;

namespace {

namespace fs = std::filesystem;
using Kind = VoruzaDCXXMPMetadata::Kind;
using Ptr = VoruzaDCXXMPMetadata::Ptr;

// 2016-01-05T10:00:00Z, written in Berlin as 11:00 +01:00.
constexpr double kFixedTime = 1451988000.0;
// Timestamps are compared as whole strings, so the milliseconds and the numeric offset belong to
// the expected format. Change it together with the number above and the time zone set in SetUp.
const char kFixedText[] = "2016-01-05T11:00:00.000+01:00";
// Installed as the creator tool and also written as the agent of prepared history events, which
// makes those events look like this tool's own.
const char kTool[] = "Pelloc Test";

// Reads the packet file with ExifTool and checks the expected tags; prints "ok" or what differs. Group names
// are dropped, since ExifTool names schemas it does not know by their place in the packet; ExifTool takes our
// x:xmpmeta element for a struct property and puts every tag inside it, so its fields are the tags.
const char kExifCheck[] = R"PY(
import json, subprocess, sys
out = subprocess.run(['exiftool', '-j', '-struct', '-G1', sys.argv[1]], capture_output=True, text=True).stdout
tags = {k.split(':', 1)[-1]: v for k, v in json.loads(out)[0].items()}
tags.update(tags.get('Xmpmeta', {}))
expected = json.loads(sys.argv[2])
def trim(actual, wanted):
    # Structures compare on the fields expected only.
    if isinstance(actual, list) and isinstance(wanted, list) and len(actual) == len(wanted):
        return [trim(a, w) for a, w in zip(actual, wanted)]
    if isinstance(actual, dict) and isinstance(wanted, dict):
        return {k: trim(actual.get(k), w) for k, w in wanted.items()}
    return actual
bad = {k: tags.get(k) for k, v in expected.items() if trim(tags.get(k), v) != v}
print('ok' if not bad else 'differs: ' + json.dumps(bad) + ' among ' + ' '.join(sorted(tags)))
)PY";

// Parses the packet with xml.etree and prints its root tag and each rdf:li of xmpMM:History as action/when.
const char kEtree[] = R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
RDF = '{http://www.w3.org/1999/02/22-rdf-syntax-ns#}'
EVT = '{http://ns.voruza.com/xap/1.0/sType/ResourceEvent#}'
print(root.tag.split('}')[-1])
for li in root.iter(RDF + 'li'):
    a = li.get(EVT + 'action') or (li.find(EVT + 'action').text if li.find(EVT + 'action') is not None else None)
    if a:
        agent = li.get(EVT + 'softwareAgent')
        print(a, li.get(EVT + 'when'), agent if agent else '-')
)PY";

// The marker keeps a missing property apart from one that exists with an empty value.
std::string get(const VoruzaDCXXMPMetadata& metadata, const char* schema, const char* name)
{
    return metadata.getPropertyWithSchema(schema, name).value_or("<absent>");
}

// Reads one field of a history event straight from the toolkit's tree. Indexes start at 1, as they
// do throughout XMP arrays.
std::string event(const VoruzaDCXXMPMetadata& metadata, int index, const char* field)
{
    // GetStructField leaves the string alone when the field does not exist, so this initial value
    // is what the caller gets.
    std::string value = "<absent>";
    std::string item;
    SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP_MM, "History", index, &item);
    metadata.xmpTree()->GetStructField(kXMP_NS_XMP_MM, item.c_str(), kXMP_NS_XMP_ResourceEvent, field, &value, nullptr);
    return value;
}

// A packet without any History counts as 0 events.
int historyCount(const VoruzaDCXXMPMetadata& metadata)
{
    const auto& xmp = *metadata.xmpTree();
    return xmp.DoesPropertyExist(kXMP_NS_XMP_MM, "History") ? xmp.CountArrayItems(kXMP_NS_XMP_MM, "History") : 0;
}

// Shortens the history to strings such as "saved@2015-12-02", keeping the first ten characters of
// the timestamp. An event without a timestamp reads "edited@<absent>", since the marker has fewer
// than ten characters and is kept whole.
std::vector<std::string> actions(const VoruzaDCXXMPMetadata& metadata)
{
    std::vector<std::string> all;
    for (int i = 1; i <= historyCount(metadata); ++i)
        all.push_back(event(metadata, i, "action") + "@" + event(metadata, i, "when").substr(0, 10));
    return all;
}

// Returns the values in stored order; a missing array and an empty one both give an empty vector.
std::vector<std::string> items(const VoruzaDCXXMPMetadata& metadata, const char* schema, const char* array)
{
    std::vector<std::string> values;
    const auto& xmp = *metadata.xmpTree();
    if (!xmp.DoesPropertyExist(schema, array))
        return values;
    for (int i = 1; i <= xmp.CountArrayItems(schema, array); ++i) {
        std::string value;
        xmp.GetArrayItem(schema, array, i, &value, nullptr);
        values.push_back(value);
    }
    return values;
}

// Wraps the body in a single rdf:Description. The body may use the prefixes declared here, xmp,
// xmpMM, stEvt, stRef and dc, and is inserted without escaping, so it must be well-formed XML
// already.
Ptr parse(const std::string& body, Kind kind = Kind::Mutable)
{
    const std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.voruza.com/xap/1.0/\" "
        "xmlns:xmpMM=\"http://ns.voruza.com/xap/1.0/mm/\" "
        "xmlns:stEvt=\"http://ns.voruza.com/xap/1.0/sType/ResourceEvent#\" "
        "xmlns:stRef=\"http://ns.voruza.com/xap/1.0/sType/ResourceRef#\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
        body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    return VoruzaDCXXMPMetadata::initFromData(packet, kind);
}

// History items as stEvt attributes: {action, when, agent or ""}.
std::string history(std::initializer_list<std::array<const char*, 3>> events)
{
    std::string text = "<xmpMM:History><rdf:Seq>";
    for (const auto& e : events) {
        // The instance id is derived from the action, so a "saved" event has "i-saved". Tests rely
        // on this to link an event to the InstanceID property or to see that the id was replaced;
        // two events with the same action share one id.
        text += std::string("<rdf:li stEvt:action=\"") + e[0] + "\" stEvt:instanceID=\"i-" + e[0] + "\"";
        // An empty string leaves the attribute out instead of writing it empty, which lets a row
        // describe an event without a date or an agent.
        if (*e[1])
            text += std::string(" stEvt:when=\"") + e[1] + "\"";
        if (*e[2])
            text += std::string(" stEvt:softwareAgent=\"") + e[2] + "\"";
        text += "/>";
    }
    return text + "</rdf:Seq></xmpMM:History>";
}

// Tool name, date source, time zone and metadata factory are static settings of the classes under
// test, so the fixture sets them up before every test rather than passing them to objects.
class XMPMetadataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Moves the file roots below the test's own directory, which keeps temporary files of a
        // save in a place where they can be counted.
        ns::testing::FileRoots::use(dir / "roots");
        VoruzaDCXXMPMetadataFactory::registerFactory();
        VoruzaDCXMetadata::setCreatorTool(std::string(kTool));
        // With the clock fixed, every new event and date has a known value, and expected packets
        // can be written out in full.
        VoruzaDCXXMPMetadata::setDateSource([] { return ns::Date::dateWithTimeIntervalSince1970(kFixedTime); });
        VoruzaDCXXMPMetadata::dateFormatter().setTimeZone("Europe/Berlin");
    }
    // Clears the static settings so that tests running later in the same process do not inherit
    // the fixed clock, the tool name or the factory.
    void TearDown() override
    {
        VoruzaDCXXMPMetadata::setDateSource(nullptr);
        VoruzaDCXMetadata::setCreatorTool(std::nullopt);
        VoruzaDCXMetadataFactory::registerFactory(nullptr);
    }

    // A second packet under the default name replaces the first one, so pass another name when
    // both files are needed.
    std::string writePacket(const VoruzaDCXXMPMetadata& metadata, const std::string& name = "packet.xmp")
    {
        const std::string file = dir / name;
        writeFile(file, metadata.serializeAsString());
        return file;
    }
    // The path and the JSON travel in single quotes on a command line, so the expected JSON must
    // not contain a single quote. Only the tags it names are compared; a tag that should be absent
    // has to be checked in another way.
    std::string exif(const std::string& file, const std::string& expectedJson)
    {
        return python(dir, kExifCheck, "'" + file + "' '" + expectedJson + "'");
    }

    TempDir dir;
};

} // namespace

TEST_F(XMPMetadataTest, CompositeAndNodeMetadataAsExifToolAndAnXMLParserReadThem)
{
    // The dates are in UTC and the packet must show them in Berlin time: 08:30Z becomes
    // 09:30+01:00 and 09:15Z becomes 10:15+01:00.
    auto manifest = manifestFrom(R"({"manifest-format-version": 5, "id": "C-9", "name": "Doc",
        "type": "application/vnd.test+dcx", "state": "unmodified",
        "created": "2015-12-01T08:30:00Z", "modified": "2016-01-04T09:15:00Z"})");
    ASSERT_NE(manifest, nullptr);
    // The cast succeeds because the factory registered in SetUp makes the general class create the
    // XMP kind.
    auto composite = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(VoruzaDCXMetadata::createFromManifest(manifest));
    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(composite->isDirty());
    // The metadata has not been stored yet, so it carries the marker for the composite as a whole
    // in place of a component's id.
    EXPECT_EQ(composite->componentId(), VoruzaDCXXMPMetadata::compositeMarker());
    const std::string file = writePacket(*composite);
    // The manifest's id fills the document, original document and instance ids alike, and the
    // modified date serves for ModifyDate, MetadataDate and the event.
    EXPECT_EQ(exif(file, R"({"CreatorTool": "Pelloc Test", "CreateDate": "2015:12:01 09:30:00.000+01:00",
        "ModifyDate": "2016:01:04 10:15:00.000+01:00", "MetadataDate": "2016:01:04 10:15:00.000+01:00",
        "Format": "application/vnd.test+dcx", "DocumentID": "C-9", "OriginalDocumentID": "C-9",
        "InstanceID": "C-9", "History": [{"Action": "created", "InstanceID": "C-9",
        "When": "2016:01:04 10:15:00.000+01:00", "SoftwareAgent": "Pelloc Test"}]})"),
              "ok\n");
    // The "created" event carries the modify date, and the compact packet has no xpacket wrapper.
    EXPECT_EQ(python(dir, kEtree, "'" + file + "'"), "xmpmeta\ncreated 2016-01-04T10:15:00.000+01:00 Pelloc Test\n");
    EXPECT_EQ(composite->serializeAsString().find("<?xpacket"), std::string::npos);

    auto node = VoruzaDCXMutableManifestNode::createWithId(std::string("N-3"), std::string("page"));
    node->setPath(std::string("pages/one"));
    auto nodeMetadata = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(VoruzaDCXMetadata::createFromElement(*node));
    ASSERT_NE(nodeMetadata, nullptr);
    const std::string nodeFile = writePacket(*nodeMetadata, "node.xmp");
    // A node has no dates of its own here, so the fixed clock supplies them. The ExifTool
    // comparison ignores fields it was not asked about.
    EXPECT_EQ(exif(nodeFile, R"({"CreatorTool": "Pelloc Test", "CreateDate": "2016:01:05 11:00:00.000+01:00",
        "DocumentID": "N-3", "OriginalDocumentID": "N-3", "InstanceID": "N-3",
        "History": [{"Action": "created", "InstanceID": "N-3", "When": "2016:01:05 11:00:00.000+01:00"}]})"),
              "ok\n");
    // The closing "-" shows that a node's "created" event names no software agent, unlike the
    // composite's.
    EXPECT_EQ(python(dir, kEtree, "'" + nodeFile + "'"), std::string("xmpmeta\ncreated ") + kFixedText + " -\n");

    // Without a type or dates: no format, both dates now.
    auto bare = VoruzaDCXXMPMetadata::initFromManifest(
        *manifestFrom(
            R"({"manifest-format-version": 5, "id": "C-2", "name": "D", "type": "t", "state": "unmodified"})"),
        Kind::Mutable);
    // This manifest has no created or modified date, and both the property and the event fall back
    // to the clock.
    EXPECT_EQ(get(*bare, kXMP_NS_XMP, "CreateDate"), kFixedText);
    EXPECT_EQ(event(*bare, 1, "when"), kFixedText);

    // Unlike N-3, this node gets neither a second argument nor a path, and creating metadata from
    // it throws.
    auto unnamed = VoruzaDCXMutableManifestNode::createWithId(std::string("N-4"), std::nullopt);
    EXPECT_THROW(VoruzaDCXMetadata::createFromElement(*unnamed), std::exception);
}

TEST_F(XMPMetadataTest, ASavedEventOfThisToolIsOverwrittenOnceThenAppended)
{
    struct Row {
        const char* lastAgent;
        std::vector<int> countsAfterSaves;
    };
    // Both histories start with two events. If the last "saved" event belongs to this tool, the
    // first save rewrites it and the count stays 2, and the second save appends for 3. After
    // another tool's event both saves append, giving 3 and 4.
    for (const Row& row : {Row{kTool, {2, 3}}, Row{"Another Tool", {3, 4}}}) {
        SCOPED_TRACE(row.lastAgent);
        auto loaded = parse(
            history({{"created", "2015-12-01T10:00:00Z", kTool}, {"saved", "2015-12-02T10:00:00Z", row.lastAgent}}));
        ASSERT_NE(loaded, nullptr);
        std::vector<std::string> instances;
        for (int expected : row.countsAfterSaves) {
            loaded->_appendSavedEvent();
            EXPECT_EQ(historyCount(*loaded), expected);
            // The expected count is also the index of the last event, so these checks always look
            // at the newest one.
            EXPECT_EQ(event(*loaded, expected, "action"), "saved");
            EXPECT_EQ(event(*loaded, expected, "when"), kFixedText);
            EXPECT_EQ(event(*loaded, expected, "softwareAgent"), kTool);
            // A save gives the document a new instance id and writes the same id into the event,
            // which ties that state of the document to its history entry.
            EXPECT_EQ(event(*loaded, expected, "instanceID"), get(*loaded, kXMP_NS_XMP_MM, "InstanceID"));
            instances.push_back(event(*loaded, expected, "instanceID"));
        }
        // Rewriting an event must replace its id as well; keeping the old one would make two
        // different states look the same.
        EXPECT_NE(instances[0], "i-saved");
        // The next save gets another id, even though the fixed clock gives both saves the same
        // time.
        EXPECT_NE(instances[0], instances[1]);
    }
}

TEST_F(XMPMetadataTest, CopiesShareTheTreeUntilAnEditCopiesItOnce)
{
    auto source = parse("<dc:format>image/png</dc:format><xmp:Label>one</xmp:Label>", Kind::Immutable);
    auto copy = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(source->mutableCopy());
    // Compares the tree pointers and not the contents: a copy alone must not duplicate the tree.
    EXPECT_EQ(copy->xmpTree(), source->xmpTree());
    EXPECT_FALSE(copy->isDirty());

    // Created before the edits below. It has to keep walking the source's tree and must not see
    // what the copy changes.
    auto iterator = VoruzaDCXMetadataIterator::deepIteratorFromXMP(source);
    ASSERT_NE(iterator, nullptr);
    // The first edit while the tree is shared: the copy gets a tree of its own here, and the
    // source keeps the old one.
    copy->setPropertyWithSchema(kXMP_NS_XMP, "Label", "two");
    const SXMPMeta* firstTree = copy->xmpTree().get();
    EXPECT_NE(firstTree, source->xmpTree().get());
    copy->setPropertyWithSchema(kXMP_NS_XMP, "Rating", "3");
    EXPECT_EQ(copy->xmpTree().get(), firstTree) << "a private tree is not copied again";
    // Two edits make generation 2; copying the tree does not count as a change of its own.
    EXPECT_EQ(copy->generation(), 2u);
    EXPECT_TRUE(copy->isDirty());

    EXPECT_EQ(get(*source, kXMP_NS_XMP, "Label"), "one");
    EXPECT_EQ(get(*source, kXMP_NS_XMP, "Rating"), "<absent>");
    EXPECT_FALSE(source->isDirty());
    std::vector<std::string> seen;
    // Nodes that have no value, or an empty one, are skipped, so just the two property values
    // remain.
    while (iterator->next())
        if (iterator->value() && !iterator->value()->empty())
            seen.push_back(*iterator->value());
    EXPECT_EQ(seen, (std::vector<std::string>{"image/png", "one"}));

    // An immutable copy starts out clean although the object it came from has unsaved edits.
    auto frozen = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(copy->copy());
    EXPECT_FALSE(frozen->isMutable());
    EXPECT_FALSE(frozen->isDirty());
    // The tree is shared again, now with the frozen copy, so this edit has to copy it once more.
    // Writing in place would turn the frozen label into "three".
    copy->setPropertyWithSchema(kXMP_NS_XMP, "Label", "three");
    EXPECT_EQ(get(*frozen, kXMP_NS_XMP, "Label"), "two");
}

TEST_F(XMPMetadataTest, CompactPacketsParseBackIntoAnEqualTree)
{
    auto metadata = parse(history({{"created", "2015-12-01T10:00:00Z", kTool}}) +
                          "<dc:subject><rdf:Bag><rdf:li>ink</rdf:li><rdf:li>paper</rdf:li></rdf:Bag></dc:subject>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Title</rdf:li></rdf:Alt></dc:title>");
    const std::string packet = metadata->serializeAsString();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // nothing may come before the root element.
    EXPECT_EQ(packet.rfind("<x:xmpmeta", 0), 0u) << packet;
    // The data form has to hold exactly the bytes of the string form, with no terminator or
    // padding added.
    EXPECT_EQ(metadata->serializeAsUTF8Data().length(), packet.size());
    auto again = VoruzaDCXXMPMetadata::initFromData(packet, Kind::Immutable);
    ASSERT_NE(again, nullptr);
    // Parsing and writing again must reproduce the packet byte for byte, so loading and saving
    // unchanged metadata does not alter it.
    EXPECT_EQ(again->serializeAsString(), packet);
    EXPECT_EQ(again->description(), metadata->description());
    EXPECT_EQ(exif(writePacket(*again), R"({"Subject": ["ink", "paper"], "Title": "Title"})"), "ok\n");
}

TEST_F(XMPMetadataTest, GettersPassMalformedDataSilentlyAndRaiseOtherToolkitErrors)
{
    auto metadata = parse("<xmp:Label>one</xmp:Label>");
    try {
        metadata->getPropertyWithSchema("", "Label");
        // Reached only if the call above returns, which would mean that the toolkit's error was
        // swallowed.
        ADD_FAILURE() << "an empty schema is the caller's fault";
    } catch (const ns::InvalidArgumentException& error) {
        EXPECT_EQ(std::string(error.what()).rfind("XMP error 101, ", 0), 0u) << error.what();
    }
    // Error 203 counts as malformed data: the handler returns false instead of throwing, so a
    // getter can report the value as missing.
    EXPECT_FALSE(VoruzaDCXMetadata::handleXMPError(203, "Bad XML", nullptr));
}

TEST_F(XMPMetadataTest, EditsWriteWhatExifToolReadsBack)
{
    // The InstanceID matches the id that history gives its "saved" event. This match is what lets
    // the new document id carry over to the event further down.
    auto metadata = parse(history({{"saved", "2015-12-01T10:00:00Z", kTool}}) +
                          "<xmpMM:InstanceID>i-saved</xmpMM:InstanceID>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old</rdf:li>"
                          "<rdf:li xml:lang=\"fr\">Vieux</rdf:li></rdf:Alt></dc:title>");
    // Generic edits.
    metadata->setPropertyWithSchema(kXMP_NS_XMP, "Label", "red");
    // The first append also creates the array, which this packet does not have yet.
    metadata->appendToOrderedArrayWithPath(*VoruzaDCXMetadataPath::creator(), "Ada");
    metadata->appendToOrderedArrayWithPath(*VoruzaDCXMetadataPath::creator(), "Grace");
    // The option asks for an array, so the text is not stored, and the property is expected to
    // read back empty.
    metadata->setPropertyWithPath(VoruzaDCXMetadataPath(kXMP_NS_XMP, "Nickname"), "ignored", kXMP_PropValueIsArray);
    // Setting the default title also drops the French entry, which would otherwise remain as a
    // translation of the old title.
    metadata->setLocalizedPropertyWithSchema(kXMP_NS_DC, "title", "New");
    metadata->setPropertyWithSchema(kXMP_NS_XMP, "Rating", "5");
    metadata->deletePropertyWithSchema(kXMP_NS_XMP, "Rating");
    // Deleting a property that does not exist is allowed and changes nothing.
    metadata->deletePropertyWithSchema(kXMP_NS_XMP, "NeverThere");
    // Identity: the last event made the old instance, so it follows the new id.
    metadata->assignNewDocumentId();
    const std::string id = get(*metadata, kXMP_NS_XMP_MM, "DocumentID");
    // A new document starts as its own first instance, so both ids are equal.
    EXPECT_EQ(get(*metadata, kXMP_NS_XMP_MM, "InstanceID"), id);
    EXPECT_EQ(event(*metadata, 1, "instanceID"), id);
    EXPECT_EQ(event(*metadata, 1, "documentID"), id);
    // Tags, exact and case-sensitive.
    const std::vector<std::string> tags{"ink", "Ink", "ink", "paper"};
    // Four tags go in and three are kept: the second "ink" is a repeat, while "Ink" differs by
    // case and counts as a tag of its own.
    metadata->addTags(&tags);
    metadata->addTag("paper");
    // A null list is accepted and adds nothing.
    metadata->addTags(nullptr);
    EXPECT_TRUE(metadata->hasTag("Ink"));
    EXPECT_FALSE(metadata->hasTag("INK"));
    // Origin, licence as the publishing flow writes it, a thumbnail.
    metadata->addOriginUrl(std::string("https://example.test/doc"), std::nullopt);
    // The short code becomes a full licence sentence that is written to both the usage terms and
    // the rights, and the work is marked.
    metadata->addLicenseInfo(std::string("by-nc"), std::string("https://example.test/me"), std::string("Me"));
    // The image is stored as base64: the bytes FF D8 6A 70 65 67 come back as "/9hqcGVn" in the
    // check below.
    metadata->addJPEGThumbnail(ns::Data::fromString("\xff\xd8jpeg"), 16, 9);
    // A second thumbnail is added after the first and does not replace it, even though its size
    // differs.
    metadata->addJPEGThumbnail(ns::Data::fromString("\xff\xd8two"), 8, 4);

    const std::string licence = "This work is licensed to the public under the Creative Commons "
                                "Attribution-NonCommercial license https://creativecommons.org/licenses/by-nc/4.0/";
    EXPECT_EQ(exif(writePacket(*metadata), R"({"Label": "red", "Creator": ["Ada", "Grace"], "Nickname": "",
        "Title": "New", "Subject": ["ink", "Ink", "paper"], "ManageTo": "https://example.test/doc",
        "Marked": true, "UsageTerms": ")" + licence +
                                               R"(", "Rights": ")" + licence + R"(",
        "AttributionURL": "https://example.test/me", "AttributionName": "Me",
        "Thumbnails": [{"Format": "JPEG", "Width": 16, "Height": 9, "Image": "/9hqcGVn"},
                       {"Format": "JPEG", "Width": 8, "Height": 4, "Image": "/9h0d28="}]})"),
              "ok\n");
    // Checked here because the ExifTool comparison looks at expected tags alone and would not
    // notice a Rating left behind.
    EXPECT_EQ(get(*metadata, kXMP_NS_XMP, "Rating"), "<absent>");
    EXPECT_EQ(metadata->getLocalizedPropertyWithSchema(kXMP_NS_DC, "title"), std::string("New"));
    EXPECT_EQ(items(*metadata, kXMP_NS_DC, "title").size(), 1u) << "only x-default is left";

    // An unknown licence code writes only the attribution given; deleting thumbnails removes them all.
    auto other = parse("");
    other->addLicenseInfo(std::string("by-xx"), std::nullopt, std::string("Someone"));
    // There are no thumbnails in this packet, and the call must cope with that.
    other->deleteThumbnails();
    EXPECT_EQ(get(*other, kXMP_NS_XMP_Rights, "Marked"), "<absent>");
    EXPECT_EQ(get(*other, VoruzaDCXCreativeCommonsNS, "attributionName"), "Someone");

    // copySubTree reads its source without changing it.
    auto target = parse("");
    // The target has no subject array, so the copy has to create it along with its items.
    target->copySubTree(*metadata, *VoruzaDCXMetadataPath::subject(), *VoruzaDCXMetadataPath::subject());
    EXPECT_EQ(items(*target, kXMP_NS_DC, "subject"), (std::vector<std::string>{"ink", "Ink", "paper"}));
}

TEST_F(XMPMetadataTest, MinimalMetadataOfAFileTakesItsIdFromTheFilesMD5)
{
    const std::string file = dir / "image.bin";
    // Each byte is the low eight bits of i * 7, which gives repeatable content that includes zero
    // and non-ASCII bytes.
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += char(i * 7);
    writeFile(file, bytes);
    // The output of the command ends in a line break, which is why the comparison below adds one
    // to the id.
    const std::string md5 = ns::testing::run("md5sum '" + file + "' | cut -d' ' -f1");

    auto fresh = parse("");
    // With no id in the packet, the file's MD5 becomes the document id. The "copied" event is
    // written first and the "saved" event after it.
    ASSERT_TRUE(fresh->ensureMinimalXMPForFile(file, std::string("image/png"), std::string("")));
    EXPECT_EQ(get(*fresh, kXMP_NS_XMP_MM, "DocumentID") + "\n", md5);
    EXPECT_EQ(actions(*fresh), (std::vector<std::string>{"copied@2016-01-05", "saved@2016-01-05"}));
    EXPECT_EQ(event(*fresh, 2, "softwareAgent"), "<absent>") << "an empty agent is not written";
    EXPECT_EQ(get(*fresh, kXMP_NS_DC, "format"), "image/png");
    // The last event and the property must name the same instance, just as after an ordinary save.
    EXPECT_EQ(event(*fresh, 2, "instanceID"), get(*fresh, kXMP_NS_XMP_MM, "InstanceID"));

    auto identified = parse("<xmpMM:DocumentID>D-1</xmpMM:DocumentID>");
    // An existing document id is kept, so there is no need to hash the file and the call succeeds
    // although the path does not exist. Just the "saved" event is added.
    ASSERT_TRUE(identified->ensureMinimalXMPForFile(dir / "missing", std::nullopt, std::string("agent")));
    EXPECT_EQ(get(*identified, kXMP_NS_XMP_MM, "DocumentID"), "D-1");
    EXPECT_EQ(actions(*identified), (std::vector<std::string>{"saved@2016-01-05"}));
    EXPECT_EQ(event(*identified, 1, "softwareAgent"), "agent");

    auto unreadable = parse("");
    // Here the id would have to come from the file. The call fails before it writes any event,
    // leaving the history empty.
    EXPECT_FALSE(unreadable->ensureMinimalXMPForFile(dir / "missing", std::nullopt, std::nullopt));
    EXPECT_EQ(historyCount(*unreadable), 0);
}

TEST_F(XMPMetadataTest, DerivedCopiesRecordTheirSource)
{
    auto source = parse(history({{"saved", "2015-12-01T10:00:00Z", kTool}}) +
                        "<xmpMM:DocumentID>D-1</xmpMM:DocumentID><xmpMM:InstanceID>I-1</xmpMM:InstanceID>"
                        "<xmp:ModifyDate>2015-12-01T10:00:00Z</xmp:ModifyDate>");
    // The last event is this tool's own "saved" event, so the next save would still be allowed to
    // rewrite it.
    EXPECT_FALSE(source->updatableHistoryId().empty());
    auto derived = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(
        VoruzaDCXMutableMetadata::createDerivedFrom(source, "converted", std::string("D-2")));
    ASSERT_NE(derived, nullptr);
    // The derived copy now refers to this state of the source. Rewriting the event would remove
    // the instance it points to, so the permission is withdrawn.
    EXPECT_TRUE(source->updatableHistoryId().empty()) << "the source's next save appends";
    EXPECT_EQ(get(*source, kXMP_NS_XMP_MM, "DocumentID"), "D-1");
    EXPECT_EQ(get(*derived, kXMP_NS_XMP_MM, "DocumentID"), "D-2");
    // The source has no OriginalDocumentID to pass on, and the derived document does not make one
    // up.
    EXPECT_EQ(get(*derived, kXMP_NS_XMP_MM, "OriginalDocumentID"), "<absent>");
    // For the reference to the source, its DocumentID stands in for the missing original id, so
    // "D-1" is expected.
    std::string from;
    derived->xmpTree()->GetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "originalDocumentID",
                                       &from, nullptr);
    EXPECT_EQ(from, "D-1");
    // The history continues the source's: its "saved" event is kept and "converted" follows with
    // the fixed date.
    EXPECT_EQ(actions(*derived), (std::vector<std::string>{"saved@2015-12-01", "converted@2016-01-05"}));
    // The copy has not been stored anywhere, so it must not keep pointing to a component of the
    // source.
    EXPECT_EQ(derived->componentId(), std::nullopt);

    // A commit brings a copied composite's id in line, once.
    derived->fixDerivedCompositeWithDocId("C-7");
    // The id already matches on this second call, so nothing is added: the history grows from 2
    // events to 3, not 4.
    derived->fixDerivedCompositeWithDocId("C-7");
    EXPECT_EQ(get(*derived, kXMP_NS_XMP_MM, "DocumentID"), "C-7");
    EXPECT_EQ(historyCount(*derived), 3);
}

TEST_F(XMPMetadataTest, CommitsStoreTheCompositeMetadataAsAComponentOnDisk)
{
    auto composite = VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir / "c",
                                                           std::string("C-1"), std::nullopt, nullptr);
    ASSERT_NE(composite, nullptr);
    // The composite hands out the same metadata object that the commit below saves, so its dirty
    // flag and component id can be watched from here.
    auto metadata = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(composite->metadata());
    ASSERT_NE(metadata, nullptr);
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << error->description();
    // Finds the component by its role in the branch and not by an id the test would have to know.
    auto component = VoruzaDCXMetadata::getMetadataComponentInBranch(*composite->current());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->path(), std::string("META-INF/metadata.xml"));
    EXPECT_EQ(component->name(), std::string("xmp-metadata"));
    EXPECT_EQ(component->type(), std::string("application/rdf+xml"));
    EXPECT_EQ(component->relationship(), std::string("metadata"));
    EXPECT_FALSE(metadata->isDirty());
    // The save replaces the composite marker with the id of the new component, and later saves use
    // that id to find it again.
    EXPECT_EQ(metadata->componentId(), component->componentId());
    const std::string file = *composite->current()->pathForComponent(*component, nullptr);
    // The "created" event is not a "saved" one, so the first commit appends instead of rewriting,
    // and the new instance id appears only in the second event.
    EXPECT_EQ(exif(file, R"({"DocumentID": "C-1", "Format": "application/vnd.test+dcx",
        "History": [{"Action": "created", "InstanceID": "C-1", "When": "2016:01:05 11:00:00.000+01:00",
        "SoftwareAgent": "Pelloc Test"}, {"Action": "saved", "InstanceID": ")" +
                             get(*metadata, kXMP_NS_XMP_MM, "InstanceID") +
                             R"(", "When": "2016:01:05 11:00:00.000+01:00", "SoftwareAgent": "Pelloc Test"}]})"),
              "ok\n");

    // The next commit updates that component's file.
    metadata->setPropertyWithSchema(kXMP_NS_XMP, "Label", "second");
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << error->description();
    auto again = VoruzaDCXMetadata::getMetadataComponentInBranch(*composite->current());
    // The same component must be reused. A new one on every commit would leave old metadata
    // behind, which the count of 1 on the next line also rules out.
    EXPECT_EQ(again->componentId(), component->componentId());
    EXPECT_EQ(composite->current()->getComponentsOf(nullptr).size(), 1u);
    EXPECT_EQ(exif(*composite->current()->pathForComponent(*again, nullptr), R"({"Label": "second"})"), "ok\n");

    // A component id the branch does not have: error 25, still dirty, no temporary file left.
    const std::string temporary = ns::FileManager::defaultManager()->temporaryDirectory();
    // The directory may not exist yet, and the iterator used for counting throws on a missing one.
    fs::create_directories(temporary);
    const auto before = std::distance(fs::directory_iterator(temporary), fs::directory_iterator());
    // The id points to nothing in the branch, so the save takes the update path and fails there
    // instead of adding a component.
    metadata->setComponentId(std::string("gone"));
    metadata->setPropertyWithSchema(kXMP_NS_XMP, "Label", "third");
    auto branch = composite->current();
    EXPECT_FALSE(metadata->saveInCompositeBranch(*branch, &error));
    EXPECT_EQ(errorCode(error), 25);
    // Clearing the flag after a failed save would make the next commit skip the edit and lose it.
    EXPECT_TRUE(metadata->isDirty());
    EXPECT_EQ(std::distance(fs::directory_iterator(temporary), fs::directory_iterator()), before);
}

TEST_F(XMPMetadataTest, MergesNodesThreeWaysAndHistoriesByDate)
{
    const std::string bag = "<dc:subject><rdf:Bag>";
    const std::string end = "</rdf:Bag></dc:subject>";
    struct Row {
        const char* name;
        // No base and an empty base are different cases. With an empty base, a label found only in
        // theirs counts as added and is taken; without a base it is left out. When both sides have
        // different labels, theirs wins without a base, but mine wins if both changed it since the
        // base.
        std::optional<std::string> base;
        std::string mine, theirs;
        // The value mergeMetadataFrom returns. In these rows it is true exactly when the history
        // ends with a "merged" event, so a merge that takes nothing from theirs leaves no trace
        // there.
        bool changed;
        const char* label;                // xmp:Label afterwards
        // Tags merge one by one. With base a, b, mine a, b, m and theirs just b, the tag a is
        // removed because theirs dropped it, and m stays because mine added it, which leaves b, m.
        std::vector<std::string> subject; // dc:subject afterwards
        // Events after the shared start are interleaved by date: mine edited on the 3rd and theirs
        // printed on the 2nd and 4th gives the 2nd, 3rd, 4th. When an event in mine has no date,
        // theirs' event of the 2nd goes to the end, even behind one of the 9th.
        std::vector<std::string> history; // action@day afterwards
    };
    const std::vector<Row> rows = {
        {"changed only in theirs",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>b</xmp:Label>",
         true,
         "b",
         {},
         {"merged@2016-01-05"}},
        {"changed only in mine",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>m</xmp:Label>",
         "<xmp:Label>a</xmp:Label>",
         false,
         "m",
         {},
         {}},
        {"changed in both",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>m</xmp:Label>",
         "<xmp:Label>t</xmp:Label>",
         false,
         "m",
         {},
         {}},
        {"deleted in theirs, unchanged in mine",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>a</xmp:Label>",
         "",
         true,
         "<absent>",
         {},
         {"merged@2016-01-05"}},
        {"deleted in theirs, changed in mine",
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>m</xmp:Label>",
         "",
         false,
         "m",
         {},
         {}},
        {"added in theirs with a base", "", "", "<xmp:Label>t</xmp:Label>", true, "t", {}, {"merged@2016-01-05"}},
        {"added in theirs without a base", std::nullopt, "", "<xmp:Label>t</xmp:Label>", false, "<absent>", {}, {}},
        {"different without a base",
         std::nullopt,
         "<xmp:Label>m</xmp:Label>",
         "<xmp:Label>t</xmp:Label>",
         true,
         "t",
         {},
         {"merged@2016-01-05"}},
        {"tags added on both sides",
         bag + "<rdf:li>a</rdf:li>" + end,
         bag + "<rdf:li>a</rdf:li><rdf:li>b</rdf:li>" + end,
         bag + "<rdf:li>a</rdf:li><rdf:li>c</rdf:li>" + end,
         true,
         "<absent>",
         {"a", "b", "c"},
         {"merged@2016-01-05"}},
        {"a tag removed in theirs",
         bag + "<rdf:li>a</rdf:li><rdf:li>b</rdf:li>" + end,
         bag + "<rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>m</rdf:li>" + end,
         bag + "<rdf:li>b</rdf:li>" + end,
         true,
         "<absent>",
         {"b", "m"},
         {"merged@2016-01-05"}},
        {"tags mine removed and theirs added",
         bag + "<rdf:li>a</rdf:li><rdf:li>b</rdf:li>" + end,
         bag + end,
         bag + "<rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>c</rdf:li>" + end,
         true,
         "<absent>",
         {"c"},
         {"merged@2016-01-05"}},
        {"no history in mine, three events in theirs",
         "",
         "",
         history({{"created", "2015-12-01T10:00:00Z", ""},
                  {"saved", "2015-12-02T10:00:00Z", ""},
                  {"saved", "2015-12-03T10:00:00Z", ""}}),
         true,
         "<absent>",
         {},
         {"created@2015-12-01", "saved@2015-12-02", "saved@2015-12-03", "merged@2016-01-05"}},
        {"shared first events, then divergent",
         std::nullopt,
         history({{"created", "2015-12-01T10:00:00Z", ""}, {"edited", "2015-12-03T10:00:00Z", ""}}),
         history({{"created", "2015-12-01T10:00:00Z", ""},
                  {"printed", "2015-12-02T10:00:00Z", ""},
                  {"printed", "2015-12-04T10:00:00Z", ""}}),
         true,
         "<absent>",
         {},
         {"created@2015-12-01", "printed@2015-12-02", "edited@2015-12-03", "printed@2015-12-04", "merged@2016-01-05"}},
        {"an equal when is dropped",
         std::nullopt,
         history({{"saved", "2015-12-02T10:00:00Z", ""}}),
         history({{"copied", "2015-12-02T10:00:00Z", ""}}),
         false,
         "<absent>",
         {},
         {"saved@2015-12-02"}},
        {"a when missing in mine",
         std::nullopt,
         history({{"created", "2015-12-01T10:00:00Z", ""}, {"edited", "", ""}, {"late", "2015-12-09T10:00:00Z", ""}}),
         history({{"created", "2015-12-01T10:00:00Z", ""}, {"printed", "2015-12-02T10:00:00Z", ""}}),
         true,
         "<absent>",
         {},
         {"created@2015-12-01", "edited@<absent>", "late@2015-12-09", "printed@2015-12-02", "merged@2016-01-05"}},
        {"2015-12-01 before 2016-01-05",
         std::nullopt,
         history({{"saved", "2016-01-05T09:00:00Z", ""}}),
         history({{"created", "2015-12-01T09:00:00Z", ""}}),
         true,
         "<absent>",
         {},
         {"created@2015-12-01", "saved@2016-01-05", "merged@2016-01-05"}},
        {"nothing differs and no history",
         std::nullopt,
         "<xmp:Label>a</xmp:Label>",
         "<xmp:Label>a</xmp:Label>",
         false,
         "a",
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto mine = parse(row.mine);
        auto theirs = parse(row.theirs, Kind::Immutable);
        // A null pointer means that no common ancestor is known, whereas an empty string in the
        // row still produces a parsed base without properties.
        auto base = row.base ? parse(*row.base, Kind::Immutable) : nullptr;
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        // Taken before the merge to prove below that theirs is read and not altered.
        const std::string theirsBefore = theirs->serializeAsString();
        EXPECT_EQ(mine->mergeMetadataFrom(theirs, base), row.changed);
        EXPECT_EQ(get(*mine, kXMP_NS_XMP, "Label"), row.label);
        EXPECT_EQ(items(*mine, kXMP_NS_DC, "subject"), row.subject);
        std::vector<std::string> days = actions(*mine);
        // A missing date already reads as the marker; this gives an empty one the same form, so a
        // row needs just one spelling for both.
        for (std::string& day : days)
            if (day.find('@') == day.size() - 1)
                day += "<absent>";
        EXPECT_EQ(days, row.history);
        EXPECT_EQ(theirs->serializeAsString(), theirsBefore);
        // Holds for the rows that return false as well: after a merge the metadata always needs
        // saving.
        EXPECT_TRUE(mine->isDirty());
    }
    // Theirs is required, unlike the base, and passing null throws.
    EXPECT_THROW(parse("")->mergeMetadataFrom(nullptr, nullptr), std::exception);
}

TEST_F(XMPMetadataTest, IngredientsAndAFlatPantryWithoutRepeats)
{
    // Makes an immutable source whose ids follow from one letter: "A" has the instance A and the
    // document doc-A.
    auto source = [&](const std::string& id, const std::string& extra = "") {
        return parse("<xmpMM:InstanceID>" + id + "</xmpMM:InstanceID><xmpMM:DocumentID>doc-" + id +
                         "</xmpMM:DocumentID>" + extra,
                     Kind::Immutable);
    };
    auto a = source("A");
    auto b = source("B", "<xmpMM:ManageTo>https://example.test/b</xmpMM:ManageTo>");
    // S was made from A and B and carries both in its pantry.
    auto s = parse("<xmpMM:InstanceID>S</xmpMM:InstanceID><xmpMM:DocumentID>doc-S</xmpMM:DocumentID>");
    // The third argument describes the part named by the second. The last one describes the part
    // in the fourth, and since that is missing here, the description is dropped.
    ASSERT_TRUE(s->addIngredientAndPantry(a, std::string("layer"), std::string("the base layer"), std::nullopt,
                                          std::string("ignored without a part")));
    // An empty part name has the same effect as none: no part field shows up in B's ingredient
    // below.
    ASSERT_TRUE(s->addIngredientAndPantry(b, std::nullopt, std::nullopt, std::string(""), std::nullopt));
    // T uses S, then A again, then S again, then a source without ids.
    auto t = parse("<xmpMM:Pantry><rdf:Bag/></xmpMM:Pantry>");
    // S brings its own pantry along, so A and B enter T's pantry ahead of S itself.
    ASSERT_TRUE(t->addIngredientAndPantry(s, std::nullopt, std::nullopt, std::string("page"), std::string("p1")));
    ASSERT_TRUE(t->addIngredientAndPantry(a, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    // Each use adds an ingredient, but an instance already in the pantry is not stored again.
    // After this line T has three ingredients and a pantry of three.
    ASSERT_TRUE(t->addIngredientAndPantry(s, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    // Adds an ingredient without touching the pantry; a source that has no ids still gets an
    // entry.
    ASSERT_TRUE(t->addIngredient(parse("", Kind::Immutable), std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    auto field = [](const VoruzaDCXXMPMetadata& m, const std::string& item, const char* ns, const char* name) {
        std::string value = "<absent>";
        m.xmpTree()->GetStructField(kXMP_NS_XMP_MM, item.c_str(), ns, name, &value, nullptr);
        return value;
    };
    // Lists the fields and qualifiers of one ingredient in stored order, so the checks cover their
    // order as well as their values.
    auto ingredient = [&](const VoruzaDCXXMPMetadata& m, int index) {
        const std::string item = "Ingredients[" + std::to_string(index) + "]";
        std::string text;
        // The iterator also returns the ingredient itself, whose path is the item with the six
        // characters "xmpMM:" in front. The length test below skips that node and keeps the longer
        // paths under it.
        SXMPIterator fields(*m.xmpTree(), kXMP_NS_XMP_MM, item.c_str(), 0);
        std::string schema, path, value;
        while (fields.Next(&schema, &path, &value, nullptr))
            if (path.size() > item.size() + 6)
                text += path.substr(path.rfind('/') + 1) + "=" + value + " ";
        return text;
    };
    EXPECT_EQ(ingredient(*s, 1), "stRef:instanceID=A stRef:documentID=doc-A stRef:fromPart=layer "
                                 "?stRef:partDescription=the base layer ");
    // The ManageTo property of B is carried into the reference, while A has none and gets no such
    // field.
    EXPECT_EQ(ingredient(*s, 2), "stRef:instanceID=B stRef:documentID=doc-B stRef:manageTo=https://example.test/b ");
    // Both ids are written as empty fields instead of being left out.
    EXPECT_EQ(ingredient(*t, 4), "stRef:instanceID= stRef:documentID= ");

    // Deepest first, each instance once, and no pantry inside a pantry item.
    std::vector<std::string> pantry;
    for (int i = 1; i <= t->xmpTree()->CountArrayItems(kXMP_NS_XMP_MM, "Pantry"); ++i) {
        const std::string item = "Pantry[" + std::to_string(i) + "]";
        pantry.push_back(field(*t, item, kXMP_NS_XMP_MM, "InstanceID"));
        // S had a pantry when it was added. Its items were moved up to T's level, so a pantry item
        // holds no pantry of its own and the structure does not nest deeper with each generation.
        EXPECT_FALSE(t->xmpTree()->DoesStructFieldExist(kXMP_NS_XMP_MM, item.c_str(), kXMP_NS_XMP_MM, "Pantry"));
    }
    EXPECT_EQ(pantry, (std::vector<std::string>{"A", "B", "S"}));
    EXPECT_EQ(t->xmpTree()->CountArrayItems(kXMP_NS_XMP_MM, "Ingredients"), 4);
    EXPECT_EQ(field(*t, "Pantry[3]", kXMP_NS_XMP_MM, "DocumentID"), "doc-S");
    // Flattening removes just the pantry: the item for S still lists what S was made from.
    EXPECT_TRUE(t->xmpTree()->DoesStructFieldExist(kXMP_NS_XMP_MM, "Pantry[3]", kXMP_NS_XMP_MM, "Ingredients"));
    EXPECT_EQ(s->xmpTree()->CountArrayItems(kXMP_NS_XMP_MM, "Pantry"), 2) << "the source is not changed";
    // ExifTool shows a qualified field now by its value, now by its qualifiers: the parts are checked above.
    EXPECT_EQ(exif(writePacket(*t), R"({"Ingredients": [{"DocumentID": "doc-S", "InstanceID": "S"},
        {"DocumentID": "doc-A", "InstanceID": "A"}, {"DocumentID": "doc-S", "InstanceID": "S"},
        {"DocumentID": "", "InstanceID": ""}]})"),
              "ok\n");
}

TEST(XMPMetadataPathTest, ComposesAndReplacesPrefixes)
{
    const auto& subject = *VoruzaDCXMetadataPath::subject();
    // Building a path returns a new one and leaves the shared constant as it is; the next line
    // starts again from plain "subject".
    EXPECT_EQ(subject.withIndex(1)->name(), "subject[1]");
    EXPECT_EQ(subject.lastItem()->name(), "subject[last()]");
    // The field is added with the registered prefix of its own schema, so a step may belong to a
    // different schema than the path it extends.
    EXPECT_EQ(VoruzaDCXMetadataPath::derivedFrom()->withSchema(kXMP_NS_XMP_ResourceRef, "documentID")->name(),
              "DerivedFrom/stRef:documentID");
    // Repeated calls give the same object, so these constants can be compared by pointer and must
    // not be modified.
    EXPECT_EQ(VoruzaDCXMetadataPath::documentId(), VoruzaDCXMetadataPath::documentId());

    const VoruzaDCXMetadataPath mm(kXMP_NS_XMP_MM, "Pantry[2]/xmpMM:Ingredients[1]");
    struct Row {
        VoruzaDCXMetadataPath prefix, with;
        // Empty when the prefix does not match, in which case replacePrefix returns null.
        std::optional<std::string> name;
    };
    // Matching works on the text of the name and not on whole steps: "Pan" matches the start of
    // "Pantry[2]", and replacing it by "X" gives "Xtry[2]". The schema has to match too, so the
    // same name under dc is not replaced. A prefix that covers the whole path leaves just the
    // replacement.
    const Row rows[] = {
        {{kXMP_NS_XMP_MM, "Pantry[2]"}, {kXMP_NS_XMP_MM, "Ingredients[5]"}, "Ingredients[5]/xmpMM:Ingredients[1]"},
        {{kXMP_NS_XMP_MM, "Pantry[2]/xmpMM:Ingredients[1]"}, {kXMP_NS_DC, "subject"}, "subject"},
        {{kXMP_NS_XMP_MM, "Pan"}, {kXMP_NS_XMP_MM, "X"}, "Xtry[2]/xmpMM:Ingredients[1]"},
        {{kXMP_NS_DC, "Pantry[2]"}, {kXMP_NS_XMP_MM, "X"}, std::nullopt},
        {{kXMP_NS_XMP_MM, "History"}, {kXMP_NS_XMP_MM, "X"}, std::nullopt},
    };
    for (const Row& row : rows) {
        auto replaced = mm.replacePrefix(row.prefix, row.with);
        EXPECT_EQ(replaced ? std::optional<std::string>(replaced->name()) : std::nullopt, row.name)
            << row.prefix.name();
        if (replaced) {
            // The result belongs to the replacement's schema: when the whole path is replaced by
            // subject, it moves from xmpMM to dc.
            EXPECT_EQ(replaced->schema(), row.with.schema());
        }
    }
}
