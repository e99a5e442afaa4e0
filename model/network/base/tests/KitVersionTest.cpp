/*
 * Checks how framework version records are read from resource bundles, validated against each
 * other and turned into their public form. The fixture tests write property lists into a temporary
 * folder through Resources, then read them back with VoruzaCirraneKitVersion. A failed validation
 * shows up as an exception, which Resources::reason turns into a string that can be compared with
 * the expected text. The last test uses the shipped resources instead and depends on the main
 * bundle path being set before the versions are requested.
 */
#include "model/network/base/VoruzaCirraneKitVersion.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/PropertyList.h"

#include "model/network/testing/KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The defaults form a complete record, so a case spells out only the values up to the one it wants
// to differ.
ns::DictionaryPtr record(const std::string& name, const std::string& version = "2.1", const std::string& build = "40",
                         const std::string& branch = "release", const std::string& sha = "abc123")
{
    return ns::Dictionary::create(
        {{"Name", name}, {"Version", version}, {"BuildNumber", build}, {"Branch", branch}, {"SHA", sha}});
}

// Changes the dictionary it is given and returns that same one, so callers pass a freshly made
// record.
ns::DictionaryPtr dependingOn(ns::DictionaryPtr framework, std::vector<ns::DictionaryPtr> dependencies)
{
    auto list = ns::Array::create();
    for (auto& d : dependencies)
        list->addObject(d);
    framework->setObject(list, "Dependencies");
    return framework;
}

// A resources folder with one bundle per record.
class Resources {
public:
    // A failed ASSERT_TRUE leaves only this function; the calling test is marked as failed but
    // goes on.
    void add(const std::string& bundle, const ns::DictionaryPtr& record)
    {
        std::string folder = dir / bundle;
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(record, folder + "/framework-version.plist",
                                                                     ns::PropertyListFormat::XML));
    }
    // The reason of the mismatch the set raises, or "" when it validates.
    std::string reason() const
    {
        // Reading and validating both happen inside the try. Only the named exception is turned
        // into a reason; an exception of an unrelated type passes through and fails the test. A
        // wrong name is reported without stopping, so the reason is still returned for comparison.
        try {
            VoruzaCirraneKitVersion::validateSDKVersionDictionaries(
                VoruzaCirraneKitVersion::readSDKVersionDictionaries(dir.path()));
        } catch (const ns::GenericNamedException& e) {
            EXPECT_EQ(e.name(), "SDK Version Mismatch");
            return e.reason();
        }
        return "";
    }
    // Public because tests also write malformed lists and create bundles without a record, which
    // add() cannot do.
    kittest::TempDir dir;
};

// Both names start with "VoruzaCirraneKit" and end in "Resources.bundle"; fixtures lacking either
// part are not read, as ReadsOnlyKitBundlesWithReadableRecords checks.
const char kFoundationBundle[] = "VoruzaCirraneKitFoundationResources.bundle";
const char kStorageBundle[] = "VoruzaCirraneKitStorageResources.bundle";

} // namespace

TEST(KitVersionTest, EveryReasonFromAFixtureBundle)
{
    // A function rather than a shared record: dependingOn and removeObjectForKey change a
    // dictionary in place, and one case would otherwise spoil the next.
    auto foundation = [] { return record("CirraneKitFoundation"); };
    auto storage = [](ns::DictionaryPtr dependency) {
        return dependingOn(record("CirraneKitStorage"), {std::move(dependency)});
    };
    // One row of the table: a label for failure messages, the bundles to write, and the expected
    // reason, where an empty reason means that the set validates.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, ns::DictionaryPtr>> bundles;
        std::string reason;
    } cases[] = {
        {"nothing packaged", {}, "No CirraneKitFoundation version found"},
        {"only another framework",
         {{kStorageBundle, record("CirraneKitStorage")}},
         "No CirraneKitFoundation version found"},
        {"two records of one name",
         {{kFoundationBundle, foundation()}, {"VoruzaCirraneKitFoundationCopyResources.bundle", foundation()}},
         "Duplicate framework record for CirraneKitFoundation"},
        {"the foundation depends on something",
         {{kFoundationBundle, dependingOn(foundation(), {record("CirraneKitStorage")})},
          {kStorageBundle, record("CirraneKitStorage")}},
         "CirraneKitFoundation has illegal dependencies."},
        {"a record without its branch",
         {{kFoundationBundle, foundation()},
          {kStorageBundle,
           [] {
               auto r = record("CirraneKitStorage");
               r->removeObjectForKey("Branch");
               return r;
           }()}},
         "Invalid version record for CirraneKitStorage"},
        {"a record without its name",
         {{kFoundationBundle, foundation()},
          {kStorageBundle,
           [] {
               // With the name removed, the message has nothing to quote and prints "nil"; the "x"
               // given here must not appear in it.
               auto r = record("x");
               r->removeObjectForKey("Name");
               return r;
           }()}},
         "Invalid version record for nil"},
        {"a dependency without its SHA",
         {{kFoundationBundle, foundation()}, {kStorageBundle, storage([&] {
                                                  // Here the framework's own record is complete and
                                                  // only its dependency entry lacks a member, so the
                                                  // message names both: the dependency first, then the
                                                  // framework that lists it.
                                                  auto d = foundation();
                                                  d->removeObjectForKey("SHA");
                                                  return d;
                                              }())}},
         "Invalid dependency record CirraneKitFoundation for CirraneKitStorage"},
        {"a dependency that is not packaged",
         {{kFoundationBundle, foundation()}, {kStorageBundle, storage(record("CirraneKitAuth"))}},
         "Framework CirraneKitStorage requires framework CirraneKitAuth but framework CirraneKitAuth is not present"},
        {"another version",
         {{kFoundationBundle, foundation()}, {kStorageBundle, storage(record("CirraneKitFoundation", "2.0"))}},
         "Framework CirraneKitStorage requires version 2.0 of CirraneKitFoundation but version 2.1 is present"},
        {"another build",
         {{kFoundationBundle, foundation()}, {kStorageBundle, storage(record("CirraneKitFoundation", "2.1", "39"))}},
         "Framework CirraneKitStorage requires build 39 of CirraneKitFoundation but build 40 is present"},
        {"another branch",
         {{kFoundationBundle, foundation()},
          {kStorageBundle, storage(record("CirraneKitFoundation", "2.1", "40", "main"))}},
         "Framework CirraneKitStorage requires branch main of CirraneKitFoundation but branch release is present"},
        {"another SHA",
         {{kFoundationBundle, foundation()},
          {kStorageBundle, storage(record("CirraneKitFoundation", "2.1", "40", "release", "fff"))}},
         "Framework CirraneKitStorage requires SHA fff of CirraneKitFoundation but SHA abc123 is present"},
        {"a matching set", {{kFoundationBundle, foundation()}, {kStorageBundle, storage(foundation())}}, ""},
        {"a development build of the foundation passes whatever the values",
         {{kFoundationBundle, record("CirraneKitFoundation", "9", "<development>", "dev", "0")},
          {kStorageBundle, storage(record("CirraneKitFoundation", "2.0", "1", "main", "fff"))}},
         ""},
        {"a development build of the dependant passes too",
         {{kFoundationBundle, foundation()},
          {kStorageBundle, dependingOn(record("CirraneKitStorage", "1", "<development>"),
                                       {record("CirraneKitFoundation", "0", "0", "0", "0")})}},
         ""},
        {"but what it needs must be present",
         {{kFoundationBundle, record("CirraneKitFoundation", "9", "<development>")},
          {kStorageBundle, storage(record("CirraneKitAuth", "1", "<development>"))}},
         "Framework CirraneKitStorage requires framework CirraneKitAuth but framework CirraneKitAuth is not present"},
    };
    // Each case gets its own Resources, declared inside the loop, so that bundles of one row are
    // not validated together with those of another.
    for (const auto& c : cases) {
        Resources resources;
        for (const auto& [bundle, r] : c.bundles)
            resources.add(bundle, r);
        EXPECT_EQ(resources.reason(), c.reason) << c.what;
    }
}

// Of the bundles written here only the first may be read. The others fail for different reasons:
// no kit prefix, no "Resources" ending, truncated XML, a list where a dictionary is expected, and
// no property list at all.
TEST(KitVersionTest, ReadsOnlyKitBundlesWithReadableRecords)
{
    Resources resources;
    resources.add(kFoundationBundle, record("CirraneKitFoundation"));
    resources.add("OtherResources.bundle", record("Other"));
    resources.add("VoruzaCirraneKitStorage.bundle", record("NotAResourcesBundle"));
    resources.dir.write("VoruzaCirraneKitBrokenResources.bundle/framework-version.plist", "<plist><dict><key>");
    resources.dir.write("VoruzaCirraneKitListResources.bundle/framework-version.plist",
                        "<plist version=\"1.0\"><array><string>x</string></array></plist>");
    std::filesystem::create_directories(resources.dir / "VoruzaCirraneKitEmptyResources.bundle");
    auto records = VoruzaCirraneKitVersion::readSDKVersionDictionaries(resources.dir.path());
    // Fatal on a wrong count, because the next line reads the element at index 0.
    ASSERT_EQ(records->count(), 1u);
    EXPECT_EQ(*records->objectAtIndex(0).dictionary(), *record("CirraneKitFoundation"));
    // A folder that does not exist gives an empty list, not null and not an exception.
    EXPECT_TRUE(VoruzaCirraneKitVersion::readSDKVersionDictionaries(resources.dir / "missing")->empty());
}

// "2.1" and "40" join to "2.1.40", and "release" and "abc123" to "release/abc123". The expected
// dictionary has no BuildNumber, SHA or Dependencies entry, while an unknown member such as
// "Extra" passes through.
TEST(KitVersionTest, PublicRecordJoinsVersionWithBuildAndBranchWithSHA)
{
    auto full =
        dependingOn(record("CirraneKitStorage", "2.1", "40", "release", "abc123"), {record("CirraneKitFoundation")});
    full->setObject("kept", "Extra");
    EXPECT_EQ(
        *VoruzaCirraneKitVersion::publicRecord(full),
        *ns::Dictionary::create(
            {{"Name", "CirraneKitStorage"}, {"Version", "2.1.40"}, {"Branch", "release/abc123"}, {"Extra", "kept"}}));
}

TEST(KitVersionTest, ShippedBundleValidates)
{
    // The path has to point at the shipped resources before frameworkVersions is called. It is
    // cleared straight after, so the calls at the end of the test must manage without it.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto versions = VoruzaCirraneKitVersion::frameworkVersions();
    ns::Bundle::setMainBundlePath("");
    ASSERT_EQ(versions->count(), 1u);
    auto foundation = versions->objectAtIndex(0).dictionary();
    EXPECT_EQ(foundation->objectForKey("Name"), ns::Value("CirraneKitFoundation"));
    // The exact key list proves that the versions come back in public form, without BuildNumber,
    // SHA or Dependencies.
    EXPECT_EQ(foundation->allKeys(), (std::vector<std::string>{"Branch", "Name", "Version"}));
    EXPECT_EQ(VoruzaCirraneKitVersion::getSDKVersionDictionariesWithDependencies()->count(), 1u);
    // With the path cleared, a fresh read would not look in the shipped folder; getting the same
    // list back shows that the first result was kept.
    EXPECT_EQ(VoruzaCirraneKitVersion::frameworkVersions(), versions) << "made once";
}
