/*
 * Exercises a manifest document through its life: reading JSON from text or a file, changing it,
 * copying it, resetting it and writing it back. Small manifests are built from inline JSON with
 * manifestFrom, while the round trip and the copy start from a fixture on disk. Two table tests
 * run one loop over many rows, each row pairing an input or action with the outcome it must give.
 * Two separate signs of change are followed throughout, the dirty flag and the composite state,
 * because some setters touch one and leave the other alone. Errors are checked by code and
 * details, and misuse by the exception raised.
 */
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include "ManifestTestSupport.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using dcxtest::details;
using dcxtest::manifestFrom;

namespace {

const std::string kFixture = PELLOC_TEST_DATA_DIR "/fixture.json";
const std::string kGolden = PELLOC_TEST_DATA_DIR "/fixture-golden.json";

bool isUpperCaseUUID(const std::string& text)
{
    // Built on the first call and kept for later ones. The \A and \z anchors make the whole text
    // count, so a trailing newline or extra characters fail, as do lower-case hex digits.
    static auto uuid =
        ns::RegularExpression::create("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z");
    return uuid->firstMatchInString(text).has_value();
}

// Every container reachable from a value, to show two documents share none.
void collectContainers(const ns::Value& v, std::set<const void*>& out)
{
    // Scalars add nothing, since only dictionaries and arrays are recorded. The walk goes on even
    // if an address is already in the set, so it relies on the value having no cycles.
    if (auto d = v.dictionary()) {
        out.insert(d.get());
        for (const auto& [k, item] : *d)
            collectContainers(item, out);
    } else if (auto a = v.array()) {
        out.insert(a.get());
        for (const auto& item : *a)
            collectContainers(item, out);
    }
}

// The tree below the root node does not stand for the whole document, so the values held under the
// manifest's own keys, such as local, are walked too. The result is bare addresses that keep
// nothing alive: the manifests must outlive any comparison of two sets, or a freed address could
// turn up again.
std::set<const void*> containersOf(const VoruzaDCXManifest& m)
{
    std::set<const void*> out;
    collectContainers(ns::Value(m.rootNode()->dict()), out);
    for (const auto& key : VoruzaDCXManifest::manifestSpecificProperties())
        collectContainers(m.valueForKey(key), out);
    return out;
}

// Reads the fixture, checks what the accessors give, then compares both written forms from
// outside, so that a mistake shared by this library's reader and writer does not cancel out.
TEST(VoruzaDCXManifestDocument, FixtureReadsAndWritesBackAsTheGoldenFile)
{
    dcxtest::TempDir dir;
    ns::ErrorPtr error;
    auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(kFixture, &error);
    ASSERT_TRUE(manifest) << (error ? error->description() : "");
    EXPECT_FALSE(manifest->isDirty());
    EXPECT_EQ(manifest->compositeId(), "C0000000-0000-4000-8000-000000000001");
    EXPECT_EQ(manifest->compositeState(), "modified");
    // The quotation marks belong to the etag's text and must survive reading.
    EXPECT_EQ(manifest->etag(), "\"etag-m\"");
    EXPECT_TRUE(manifest->isBound());
    EXPECT_EQ(manifest->compositeHref(), "assets/voruzapelloc/abc");
    EXPECT_EQ(manifest->collaborationType(), VoruzaDCXCollaborationTypeSharedByUser);
    EXPECT_EQ(manifest->saveId(), "SAVE-1");
    EXPECT_EQ(manifest->valueForKey("created"), ns::Value("2024-03-01T10:00:00Z"));
    ASSERT_TRUE(manifest->parseDate(manifest->valueForKey("modified").stringOr()));

    // The local form goes through writeToFile, the remote form is remoteData written out by the
    // test. The script gets them as its first and third arguments, with the golden file between
    // them.
    std::string local = dir / "local.json", remote = dir / "remote.json";
    ASSERT_TRUE(manifest->writeToFile(local, false, &error));
    dcxtest::writeFile(remote, manifest->remoteData().toString());

    // Comparing dumps with sorted keys ignores key order but still tells 2.0 from 2, which a plain
    // comparison in Python would treat as equal. The type checks keep a whole number from turning
    // into a float and the reverse. The remote form has to equal the local one once its local
    // entry is deleted.
    std::string out = dcxtest::python(dir, R"(
import json, sys
local = json.load(open(sys.argv[1]))
golden = json.load(open(sys.argv[2]))
remote = json.load(open(sys.argv[3]))
assert json.dumps(local, sort_keys=True) == json.dumps(golden, sort_keys=True), json.dumps(local, sort_keys=True)
assert local["manifest-format-version"] == 5 and type(local["manifest-format-version"]) is int
c = local["components"][0]
assert type(c["width"]) is float and c["width"] == 2.5
assert type(c["length"]) is int and c["length"] == 3
assert type(local["x-root-extra"]["nested"][3]) is float
assert c["_links"] == {}
assert "local" not in remote
del local["local"]
assert json.dumps(local, sort_keys=True) == json.dumps(remote, sort_keys=True)
print("ok")
)",
                                      "'" + local + "' '" + kGolden + "' '" + remote + "'");
    // The script prints only after its last assertion, so any failed one leaves this text out. The
    // newline comes from print.
    EXPECT_EQ(out, "ok\n");
}

// One input for ReadingTable and its outcome. A row with code -1 must supply check, because the
// loop calls it without testing for an empty function; rows that expect an error leave it empty.
struct ReadRow {
    const char* name;
    std::string json;
    long code; // -1: a manifest results
    const char* details;
    std::function<void(VoruzaDCXManifest&)> check;
};

// Covers defaults, required fields, the shape of the JSON and duplicate ids. Node ids must be
// unique across the whole tree, the root's included, and a repeat is refused with the id in the
// details. Component ids are treated differently: two entries with id k are accepted and
// allComponents holds one.
TEST(VoruzaDCXManifestDocument, ReadingTable)
{
    const std::vector<ReadRow> rows = {
        {"no id gives a new upper-case UUID", R"({"name":"n","type":"t","manifest-format-version":5})", -1, "",
         [](VoruzaDCXManifest& m) {
             EXPECT_TRUE(isUpperCaseUUID(m.compositeId())) << m.compositeId();
             // The generated id has to reach the root node too, as the composite and its root
             // share one id.
             EXPECT_EQ(m.rootNode()->nodeId(), m.compositeId());
             EXPECT_EQ(m.compositeState(), "unmodified");
         }},
        {"no name", R"({"id":"x","type":"t","manifest-format-version":5})", 3, "Manifest is missing a name", {}},
        {"no type", R"({"id":"x","name":"n","manifest-format-version":5})", 3, "Manifest is missing a type", {}},
        {"a name that is not text",
         R"({"id":"x","name":7,"type":"t","manifest-format-version":5})",
         3,
         "Manifest is missing a name",
         {}},
        {"version 7 is written as 5", R"({"id":"x","name":"n","type":"t","manifest-format-version":7})", -1, "",
         [](VoruzaDCXManifest& m) {
             // Looks at the serialized text, because the rule concerns what is written: version 7
             // goes in and 5 comes out.
             auto back = ns::JSONSerialization::JSONObjectWithData(m.localData());
             ASSERT_TRUE(back);
             EXPECT_EQ(back->dictionary()->objectForKey("manifest-format-version"), ns::Value(5));
         }},
        {"not JSON", "{\"id\": oops", 3, "Invalid JSON", {}},
        {"a top-level array", "[1, 2]", 3, "Invalid JSON", {}},
        {"a top-level string", "\"manifest\"", 3, "Invalid JSON", {}},
        {"children that are not objects",
         R"({"name":"n","type":"t","manifest-format-version":5,"children":[1]})",
         3,
         "Invalid JSON",
         {}},
        {"components that are not an array",
         R"({"name":"n","type":"t","manifest-format-version":5,"components":{"a":1}})",
         3,
         "Invalid JSON",
         {}},
        {"deep children that are not objects",
         R"({"name":"n","type":"t","manifest-format-version":5,"children":[{"id":"a","children":["x"]}]})",
         3,
         "Invalid JSON",
         {}},
        {"a node id listed twice, in other places",
         R"({"id":"R","name":"n","type":"t","manifest-format-version":5,
             "children":[{"id":"a","path":"x"},{"id":"b","children":[{"id":"a","path":"y"}]}]})",
         3,
         "Duplicate node id: a",
         {}},
        {"a child with the composite's id",
         R"({"id":"R","name":"n","type":"t","manifest-format-version":5,"children":[{"id":"R","path":"a"}]})",
         3,
         "Duplicate node id: R",
         {}},
        {"a component id listed twice is taken in",
         R"({"id":"R","name":"n","type":"t","manifest-format-version":5,
             "components":[{"id":"k","path":"a"},{"id":"k","path":"b"}]})",
         -1, "", [](VoruzaDCXManifest& m) { EXPECT_EQ(m.allComponents().size(), 1u); }},
    };
    for (const auto& row : rows) {
        // Puts the row's name into each failure message, which would otherwise point at the same
        // lines for every row.
        SCOPED_TRACE(row.name);
        ns::ErrorPtr error;
        auto m = manifestFrom(row.json, &error);
        if (row.code < 0) {
            // A fatal assertion leaves the whole test, so the rows after a failing one are not
            // run.
            ASSERT_TRUE(m) << (error ? error->description() : "");
            // Filling in a missing id or reading another format version does not count as a
            // change.
            EXPECT_FALSE(m->isDirty());
            row.check(*m);
            continue;
        }
        EXPECT_FALSE(m);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "VoruzaDCXErrorDomain");
        EXPECT_EQ(error->code(), row.code);
        EXPECT_EQ(details(error), row.details);
        // Rows with this text must carry an underlying error, even where the text is well-formed
        // JSON of the wrong shape, such as [1, 2]. A missing name or type and a duplicate id are
        // reported without one.
        bool parseFailure = std::string(row.details) == "Invalid JSON";
        EXPECT_EQ(error->underlyingError() != nullptr, parseFailure);
    }
}

// Follows the error codes, the save id and the dirty flag through a failed read, a failed write
// and two good writes. The steps build on each other, so their order matters.
TEST(VoruzaDCXManifestDocument, FilesThatCannotBeReadOrWritten)
{
    dcxtest::TempDir dir;
    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaDCXManifest::manifestWithContentsOfFile(dir / "missing", &error));
    ASSERT_TRUE(error);
    // Reading a missing file gives code 0, while the failed write below gives code 2. Both put the
    // path in the user info.
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->userInfo()->objectForKey("VoruzaErrorPathKey"), ns::Value(dir / "missing"));

    // A path below a regular file fails even for root, which permissions would not stop.
    dcxtest::writeFile(dir / "file", "x");
    auto m = VoruzaDCXManifest::manifestWithName(std::string("n"), std::string("t"));
    // A manifest made by manifestWithName starts clean, so it needs an edit before the test can
    // show that a failed write leaves it dirty.
    m->setName(std::string("changed"));
    ASSERT_TRUE(m->isDirty());
    // Cleared so that the check after the write cannot be met by the error left from the read.
    error = nullptr;
    std::string target = dir / "file/manifest";
    // The true argument asks for a new save id. The id is set even though the write fails, and the
    // dirty flag stays up, so the change still counts as unsaved.
    EXPECT_FALSE(m->writeToFile(target, true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->userInfo()->objectForKey("VoruzaErrorPathKey"), ns::Value(target));
    EXPECT_TRUE(error->underlyingError());
    ASSERT_TRUE(m->saveId());
    // Kept as a copy, since the next write that asks for a save id replaces the manifest's own.
    std::string saveId = *m->saveId();
    EXPECT_TRUE(isUpperCaseUUID(saveId));
    EXPECT_TRUE(m->isDirty());

    // A good write clears the flag; a new save id each time one is asked for, none otherwise.
    ASSERT_TRUE(m->writeToFile(dir / "manifest", true, &error));
    EXPECT_FALSE(m->isDirty());
    EXPECT_NE(m->saveId(), saveId);
    std::string second = *m->saveId();
    m->setIsDirty(true);
    // With false the write keeps the existing save id, and reading the file back shows that this
    // id is stored in it.
    ASSERT_TRUE(m->writeToFile(dir / "manifest", false, &error));
    EXPECT_EQ(m->saveId(), second);
    auto back = VoruzaDCXManifest::manifestWithContentsOfFile(dir / "manifest", &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->saveId(), second);
    EXPECT_EQ(back->name(), "changed");
    // Nothing is left beside the target.
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(dir.path());
    ASSERT_TRUE(names);
    // The exact list, order included, is compared, so a leftover temporary file would show up as
    // an extra name.
    EXPECT_EQ(*names, (std::vector<std::string>{"file", "manifest"}));
}

// Checks that a copy carries the edited content but neither the dirty flag nor the modified value,
// and that no container is shared through which a change to one could reach the other.
TEST(VoruzaDCXManifestDocument, CopyIsCleanAndSharesNothing)
{
    auto m = VoruzaDCXManifest::manifestWithContentsOfFile(kFixture);
    ASSERT_TRUE(m);
    // The original is edited first, as a copy of a clean manifest could not show that the flag is
    // dropped.
    m->setName(std::string("edited"));
    m->setModified(std::string("2024-01-01T00:00:00.000"));
    auto c = m->copy();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isDirty());
    EXPECT_FALSE(c->modified());
    // The texts agree although only the original has a value from setModified, so that value is
    // not part of what gets written.
    EXPECT_EQ(c->localData(), m->localData());
    auto a = containersOf(*m), b = containersOf(*c);
    for (const void* p : b)
        EXPECT_EQ(a.count(p), 0u);
    EXPECT_EQ(c->allComponents().size(), m->allComponents().size());
    // Each component has to point back to the copy, not to the manifest it was copied from.
    for (const auto& [id, component] : c->allComponents())
        EXPECT_EQ(component->manifest(), c) << id;
}

TEST(VoruzaDCXManifestDocument, NewManifest)
{
    // Name and type are both required: leaving out either gives no manifest.
    EXPECT_FALSE(VoruzaDCXManifest::manifestWithName(std::nullopt, std::string("t")));
    EXPECT_FALSE(VoruzaDCXManifest::manifestWithName(std::string("n"), std::nullopt));
    auto m = VoruzaDCXManifest::manifestWithName(std::string("n"), std::string("t"));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->isDirty());
    EXPECT_EQ(m->compositeState(), "unmodified");
    // The state reads as unmodified by default while nothing is stored under its key.
    EXPECT_TRUE(m->valueForKey("state").isNull());
    EXPECT_TRUE(isUpperCaseUUID(m->compositeId()));
    EXPECT_EQ(m->valueForKey("manifest-format-version"), ns::Value(5));
    // The root node counts as an entry of allChildren, so a manifest without child nodes has one,
    // and the path / leads to it.
    EXPECT_EQ(m->allChildren().size(), 1u);
    EXPECT_EQ(m->childWithAbsolutePath("/"), m->rootNode());
    EXPECT_NE(VoruzaDCXManifest::manifestWithName(std::string("n"), std::string("t"))->compositeId(), m->compositeId());
    EXPECT_EQ(VoruzaDCXManifest::manifestSpecificProperties(),
              (std::vector<std::string>{"id", "state", "local", "manifest-format-version"}));
}

// This manifest has no local entry and the next one has an empty one. The difference matters in
// MarksTable: the first UCID creates the entry and marks the manifest here, but marks nothing
// where local is already present.
const char* kPlain = R"({"id":"C1","name":"n","type":"t","manifest-format-version":5,
  "components":[{"id":"k1","path":"a.png","etag":"e1"}]})";
const char* kWithLocal = R"({"id":"C1","name":"n","type":"t","manifest-format-version":5,"local":{},
  "components":[{"id":"k1","path":"a.png","etag":"e1"}]})";

// An action and the marks it must leave. State and dirty are separate columns because they move
// apart: setEtag leaves the state at unmodified yet sets the flag. Here check may be empty.
struct MarkRow {
    const char* name;
    const char* json;
    std::function<void(VoruzaDCXManifest&)> action;
    const char* state;
    bool dirty;
    std::function<void(VoruzaDCXManifest&)> check;
};

// Records which changes mark a manifest. Edits to content set both marks, binding details such as
// the etag, href and collaboration set only the flag, and setModified sets neither.
TEST(VoruzaDCXManifestDocument, MarksTable)
{
    // Fetches the component from the manifest it is given, since each row has its own. The row
    // functions capture this lambda by reference, so it has to outlive the table.
    auto component = [](VoruzaDCXManifest& m) { return m.allComponents().at("k1"); };
    const std::vector<MarkRow> rows = {
        {"setCompositeId", kPlain, [](auto& m) { m.setCompositeId("C2"); }, "modified", true,
         [](auto& m) {
             EXPECT_EQ(m.compositeId(), "C2");
             EXPECT_EQ(m.rootNode()->nodeId(), "C2");
             // The root's entry moves to the new key: C1 is gone from allChildren and C2 leads to
             // the same root node.
             EXPECT_EQ(m.allChildren().count("C1"), 0u);
             EXPECT_EQ(m.allChildren().at("C2"), m.rootNode());
             EXPECT_FALSE(m.verifyIntegrityWithLogging(false, std::nullopt));
         }},
        {"setName", kPlain, [](auto& m) { m.setName(std::string("other")); }, "modified", true,
         [](auto& m) { EXPECT_EQ(m.name(), "other"); }},
        {"setName nil", kPlain, [](auto& m) { m.setName(std::nullopt); }, "modified", true,
         [](auto& m) { EXPECT_FALSE(m.name()); }},
        {"setType", kPlain, [](auto& m) { m.setType(std::string("t2")); }, "modified", true, {}},
        {"setLinks", kPlain,
         [](auto& m) {
             m.setLinks(ns::Dictionary::create({{"self", "x"}}));
         },
         "modified", true, [](auto& m) { EXPECT_EQ(m.links()->objectForKey("self"), ns::Value("x")); }},
        {"setValue", kPlain, [](auto& m) { m.setValue(ns::Value(3), "custom"); }, "modified", true,
         [](auto& m) { EXPECT_EQ(m.valueForKey("custom"), ns::Value(3)); }},
        {"removeValueForKey", kPlain, [](auto& m) { m.removeValueForKey("name"); }, "modified", true, {}},
        {"setCompositeState", kPlain, [](auto& m) { m.setCompositeState("pendingDelete"); }, "pendingDelete", true, {}},
        {"setEtag", kPlain, [](auto& m) { m.setEtag(std::string("e")); }, "unmodified", true,
         [&](auto& m) {
             // An etag alone binds the manifest, as this one has no composite href.
             EXPECT_TRUE(m.isBound());
             EXPECT_TRUE(m.componentIsBound(*component(m)));
             EXPECT_TRUE(component(m)->isBound());
         }},
        {"setCompositeHref", kPlain, [](auto& m) { m.setCompositeHref(std::string("assets/a")); }, "unmodified", true,
         [](auto& m) { EXPECT_EQ(m.compositeHref(), "assets/a"); }},
        {"collaboration 7 stores private", kPlain, [](auto& m) { m.setCollaborationType(7); }, "unmodified", true,
         [](auto& m) {
             // A number outside the known types is stored as private, which reads back as 0, so 7
             // does not come back as 7.
             EXPECT_EQ(m.valueForKey("local").dictionary()->objectForKey("collaboration"), ns::Value("private"));
             EXPECT_EQ(m.collaborationType(), 0);
         }},
        {"collaboration 2", kPlain, [](auto& m) { m.setCollaborationType(2); }, "unmodified", true,
         [](auto& m) { EXPECT_EQ(m.collaborationType(), 2); }},
        {"first UCID creates local", kPlain, [&](auto& m) { m.setUCID(std::string("u1"), *component(m)); }, "modified",
         true,
         [&](auto& m) {
             auto local = m.valueForKey("local").dictionary();
             ASSERT_TRUE(local);
             EXPECT_EQ(local->count(), 1u);
             EXPECT_EQ(m.UCIDOfComponent(*component(m)), "u1");
         }},
        {"second UCID marks nothing", kPlain,
         [&](auto& m) {
             m.setUCID(std::string("u1"), *component(m));
             // The first UCID has just created local and set both marks, so both are put back
             // before the second call is measured.
             m.setIsDirty(false);
             m.setCompositeState("unmodified");
             // setCompositeState raises the flag itself, so it has to be cleared again, after the
             // state is set.
             m.setIsDirty(false);
             m.setUCID(std::string("u2"), *component(m));
         },
         "unmodified", false, [&](auto& m) { EXPECT_EQ(m.UCIDOfComponent(*component(m)), "u2"); }},
        {"UCID into an existing local", kWithLocal, [&](auto& m) { m.setUCID(std::string("u1"), *component(m)); },
         "unmodified", false, [&](auto& m) { EXPECT_EQ(m.unmanagedComponents()->count(), 1u); }},
        {"removing a UCID creates nothing", kPlain, [&](auto& m) { m.setUCID(std::nullopt, *component(m)); },
         "unmodified", false, [](auto& m) { EXPECT_TRUE(m.valueForKey("local").isNull()); }},
        {"first source href creates local", kPlain,
         [&](auto& m) { m.setSourceHref(std::string("assets/s/k1"), *component(m)); }, "modified", true,
         [&](auto& m) { EXPECT_EQ(m.sourceHrefOfComponent(*component(m)), "assets/s/k1"); }},
        {"resetBinding", kPlain, [](auto& m) { m.resetBinding(); }, "modified", true,
         [](auto& m) { EXPECT_EQ(m.compositeId(), "C1"); }},
        {"resetIdentity", kPlain, [](auto& m) { m.resetIdentity(); }, "modified", true,
         [](auto& m) {
             // The starting id C1 is not in UUID form, so a match shows that a new id was given.
             // resetBinding, by contrast, keeps C1.
             EXPECT_TRUE(isUpperCaseUUID(m.compositeId()));
             EXPECT_FALSE(m.verifyIntegrityWithLogging(false, std::nullopt));
         }},
        {"setIsDirty", kPlain, [](auto& m) { m.setIsDirty(true); }, "unmodified", true, {}},
        {"setModified", kPlain, [](auto& m) { m.setModified(std::string("x")); }, "unmodified", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto m = manifestFrom(row.json);
        ASSERT_TRUE(m);
        // Starting clean is needed for the dirty column to mean anything.
        ASSERT_FALSE(m->isDirty());
        row.action(*m);
        EXPECT_EQ(m->compositeState(), row.state);
        EXPECT_EQ(m->isDirty(), row.dirty);
        if (row.check)
            row.check(*m);
    }
}

// Checks the exception types and, where it matters, their exact wording, and that resetBinding
// lifts the ban on a second href.
TEST(VoruzaDCXManifestDocument, MisuseRaisesTheNamedExceptions)
{
    auto m = manifestFrom(kPlain);
    m->setCompositeHref(std::string("assets/a"));
    const char* reason =
        "You must call resetIdentity or resetBinding before you can set the href of an already bound composite";
    // Setting the very same href again is refused as well, not just a different one.
    for (const char* href : {"assets/a", "assets/b"}) {
        try {
            m->setCompositeHref(std::string(href));
            // Reached only if the setter did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const ns::InternalInconsistencyException& e) {
            EXPECT_EQ(e.reason(), reason);
        }
    }
    m->resetBinding();
    EXPECT_NO_THROW(m->setCompositeHref(std::string("assets/a")));

    // Setting and reading are both refused for these keys, but the two messages name different
    // classes, so each is compared with its own text.
    for (const char* key : {"children", "components"}) {
        try {
            m->setValue(ns::Value(1), key);
            ADD_FAILURE() << key;
        } catch (const ns::InvalidArgumentException& e) {
            EXPECT_EQ(e.reason(), std::string("The key ") + key + " is a reserved key for a VoruzaDCXManifest.");
        }
        try {
            m->valueForKey(key);
            ADD_FAILURE() << key;
        } catch (const ns::InvalidArgumentException& e) {
            EXPECT_EQ(e.reason(), std::string("The key ") + key + " is a reserved key for a VoruzaDCXManifestNode.");
        }
    }
    EXPECT_THROW(m->setValue(ns::Value("p"), "path"), ns::InvalidArgumentException);
    EXPECT_THROW(m->removeValueForKey("path"), ns::InvalidArgumentException);

    // A value with no JSON form is the caller's mistake; a write reports it rather than raising.
    m->setValue(ns::Value(ns::Data::fromString("bytes")), "blob");
    EXPECT_THROW(m->localData(), ns::InvalidArgumentException);
    ns::ErrorPtr error;
    // The directory exists, so it is the value that makes this fail. It gives the same code 2 as a
    // path that cannot be written.
    EXPECT_FALSE(m->writeToFile("/tmp/never-written-manifest", false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
}

// Uses components in different states, on the root and in a child node, to show what resetBinding
// removes, what it strips and what it keeps.
TEST(VoruzaDCXManifestDocument, ResetDropsDeletedComponentsAndStripsUploads)
{
    auto m = manifestFrom(R"({"id":"C1","name":"n","type":"t","manifest-format-version":5,"state":"unmodified",
      "local":{"manifestEtag":"m","compositeHref":"assets/x","unmanagedComponents":{"k1":"u1"},"collaboration":"sharedWithUser"},
      "components":[{"id":"k1","path":"a.png","etag":"e","version":"2","length":5,"md5":"m","state":"unmodified","width":9},
                    {"id":"k2","path":"b.png","state":"pendingDelete","etag":"e"}],
      "children":[{"id":"n1","path":"p","components":[{"id":"k3","path":"c.png","state":"committedDelete"},
                                                    {"id":"k4","path":"d.png","state":"modified","etag":"e4"}]}]})");
    ASSERT_TRUE(m);
    m->resetBinding();
    EXPECT_EQ(m->compositeState(), "modified");
    EXPECT_FALSE(m->etag());
    EXPECT_FALSE(m->compositeHref());
    // The etag and href go, but the collaboration type and the UCIDs in the same local entry stay.
    EXPECT_EQ(m->collaborationType(), 2);
    EXPECT_EQ(m->UCIDOfComponent(*m->allComponents().at("k1")), "u1");
    EXPECT_EQ(m->allComponents().count("k2"), 0u);
    EXPECT_EQ(m->allComponents().count("k3"), 0u);
    // Looked up by path as well as by id, so a deleted component must not linger in either lookup.
    EXPECT_FALSE(m->componentWithAbsolutePath("/b.png"));
    EXPECT_FALSE(m->componentWithAbsolutePath("/p/c.png"));
    // One was unmodified and the other already modified; both end as modified, without the fields
    // that described their upload. The width of k1 is content and stays.
    for (const char* id : {"k1", "k4"}) {
        auto c = m->allComponents().at(id);
        EXPECT_EQ(c->state(), "modified");
        for (const char* key : {"etag", "version", "length", "md5"})
            EXPECT_FALSE(c->dict()->containsKey(key)) << id << " " << key;
    }
    EXPECT_EQ(m->allComponents().at("k1")->width(), ns::Value(9));
    EXPECT_FALSE(m->verifyIntegrityWithLogging(false, std::nullopt));
    // components lists only the root's own: k1 is left after k2 is dropped, while k4 sits under
    // the child node and is not counted.
    EXPECT_EQ(m->components().size(), 1u);
}

// The first half covers where a copied component takes its source href from, the second which
// UCIDs move from a local manifest to a pulled one.
TEST(VoruzaDCXManifestDocument, SourceHrefsAndUnmanagedComponents)
{
    auto source = manifestFrom(R"({"id":"S","name":"n","type":"t","manifest-format-version":5,
      "local":{"compositeHref":"assets/x/abc","componentS2SCopy#srcHref":{"s1":"assets/y/q/z;version=1"}},
      "components":[{"id":"s1","path":"a","etag":"e","state":"unmodified"},
                    {"id":"s2","path":"b","etag":"e2","version":"7","state":"unmodified"},
                    {"id":"s3","path":"c","etag":"e3","version":"7","state":"modified"}]})");
    auto unbound = manifestFrom(R"({"id":"U","name":"n","type":"t","manifest-format-version":5,
      "components":[{"id":"s2","path":"b","etag":"e2","version":"7","state":"unmodified"}]})");
    auto target = manifestFrom(R"({"id":"T","name":"n","type":"t","manifest-format-version":5,"local":{},
      "components":[{"id":"t1","path":"a"},{"id":"t2","path":"b"},{"id":"t3","path":"c"},{"id":"t4","path":"d","etag":"x"}]})");
    ASSERT_TRUE(source && unbound && target);
    auto s = [&](const char* id) { return source->allComponents().at(id); };
    auto t = [&](const char* id) { return target->allComponents().at(id); };

    // The source's own pending copy is passed on.
    target->updateSourceHrefOfComponent(*t("t1"), *s("s1"), *source);
    EXPECT_EQ(target->sourceHrefOfComponent(*t("t1")), "assets/y/q/z;version=1");
    // An uploaded, unchanged source gives its versioned href.
    target->updateSourceHrefOfComponent(*t("t2"), *s("s2"), *source);
    // The href is joined from the composite's href, the component's id and its version:
    // assets/x/abc, s2 and 7 give assets/x/abc/s2;version=7.
    EXPECT_EQ(target->sourceHrefOfComponent(*t("t2")), "assets/x/abc/s2;version=7");
    // A changed source, or a target that has its own upload, records nothing.
    target->updateSourceHrefOfComponent(*t("t3"), *s("s3"), *source);
    target->updateSourceHrefOfComponent(*t("t4"), *s("s2"), *source);
    EXPECT_FALSE(target->sourceHrefOfComponent(*t("t3")));
    EXPECT_FALSE(target->sourceHrefOfComponent(*t("t4")));
    // Without a composite href the entry goes.
    target->updateSourceHrefOfComponent(*t("t2"), *unbound->allComponents().at("s2"), *unbound);
    EXPECT_FALSE(target->sourceHrefOfComponent(*t("t2")));

    auto pulled = manifestFrom(R"({"id":"P","name":"n","type":"t","manifest-format-version":5,
      "components":[{"id":"k1","path":"a","etag":"e1"},{"id":"k2","path":"b","etag":"e2"},{"id":"k3","path":"c"},
                    {"id":"k5","path":"e","etag":"e5"}]})");
    auto local = manifestFrom(R"({"id":"P","name":"n","type":"t","manifest-format-version":5,
      "local":{"unmanagedComponents":{"k1":"u1","k2":"u2","k3":"u3","k4":"u4"}},
      "components":[{"id":"k1","path":"a","etag":"e1"},{"id":"k2","path":"b","etag":"changed"},{"id":"k3","path":"c"},
                    {"id":"k4","path":"d","etag":"e4"},{"id":"k5","path":"e","etag":"e5"}]})");
    // The first manifest receives and the second supplies. A UCID moves only if the component is
    // in both with the same etag.
    VoruzaDCXManifest::updateUnmanagedComponentsOf(*pulled, *local);
    auto ucid = [&](const char* id) { return pulled->UCIDOfComponent(*pulled->allComponents().at(id)); };
    // k1 matches on e1 and keeps u1. k2 has e2 against changed, k3 has no etag on either side, and
    // k5 has no UCID to pass on, so none of them gets one.
    EXPECT_EQ(ucid("k1"), "u1");
    EXPECT_FALSE(ucid("k2"));
    EXPECT_FALSE(ucid("k3"));
    EXPECT_FALSE(ucid("k5"));
    // A count of 1 also shows that u4 was not carried over, since k4 is missing from the pulled
    // manifest.
    EXPECT_EQ(pulled->unmanagedComponents()->count(), 1u);
}

// Checks which date texts parseDate takes, and how they differ from what dateFormatter writes.
TEST(VoruzaDCXManifestDocument, Dates)
{
    auto whole = VoruzaDCXManifest::parseDate("2024-03-01T10:00:00Z");
    ASSERT_TRUE(whole);
    EXPECT_DOUBLE_EQ(whole->timeIntervalSince1970(), 1709287200.0);
    // 12:00 at +02:00 is 10:00 UTC, so this is the instant above plus a quarter of a second. The
    // tolerance allows for rounding of the fraction.
    auto fraction = VoruzaDCXManifest::parseDate("2024-03-01T12:00:00.250000+02:00");
    ASSERT_TRUE(fraction);
    EXPECT_NEAR(fraction->timeIntervalSince1970(), 1709287200.25, 1e-3);
    std::string own = VoruzaDCXManifest::dateFormatter()->stringFromDate(*whole);
    // The formatter writes milliseconds but no zone. parseDate refuses text without a zone, this
    // one included, so the two are not inverses of each other.
    EXPECT_EQ(own, "2024-03-01T10:00:00.000");
    for (const std::string& bad : {own, std::string("2024-03-01T10:00:00"), std::string("2024-03-01"), std::string("")})
        EXPECT_FALSE(VoruzaDCXManifest::parseDate(bad)) << bad;
    // Both calls return the same formatter, so a change made to it would be seen by every user of
    // it.
    EXPECT_EQ(VoruzaDCXManifest::dateFormatter(), VoruzaDCXManifest::dateFormatter());
}

} // namespace
