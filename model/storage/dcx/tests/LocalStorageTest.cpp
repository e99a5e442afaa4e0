/*
 * Checks how two storage schemes turn a component into a file path and how they record a file
 * already put in place. In the copy-on-write scheme a storage id kept in the manifest's "local"
 * section names the file, so asking for a path can change the manifest; in the directories scheme
 * the component's own path names it inside a branch folder. The tests follow a storage id from its
 * allotment, through the recording of a file, to its transfer into another manifest. A path that
 * leaves its folder has to be refused with an error.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"
#include "platform/foundation/testing/Regex.h"

#include <functional>

using namespace dcxtest;

namespace {

using CoW = VoruzaDCXLocalStorageCopyOnWrite;

// "remote" is listed under unmanagedComponents, so it has no local file and gets no storage id.
// The paths of the others cover a single extension, a double one and none.
const char* kManifest = R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t","components":[
  {"id":"cover","path":"cover.png","type":"image/png","state":"unmodified","etag":"e1"},
  {"id":"tarball","path":"a.tar.gz","type":"application/gzip","state":"unmodified","etag":"e2"},
  {"id":"bare","path":"README","type":"text/plain","state":"unmodified"},
  {"id":"remote","path":"remote.png","type":"image/png","state":"unmodified"},
  {"id":"escape","path":"../../etc/passwd","type":"text/plain","state":"unmodified"}],
  "local":{"unmanagedComponents":{"remote":"UCID-1"}}})";

// One composite for each scheme, 0 being copy-on-write and 1 directories, in separate folders.
// Members are initialized in the order of declaration, so dir and manifest have to stay above the
// composites that use them.
struct Fixture {
    TempDir dir;
    std::shared_ptr<VoruzaDCXManifest> manifest = manifestFrom(kManifest);
    std::shared_ptr<VoruzaDCXComposite> cow = VoruzaDCXComposite::createWithManifest(manifest, dir / "c", 0);
    std::shared_ptr<VoruzaDCXComposite> classic =
        VoruzaDCXComposite::createWithManifest(manifestFrom(kManifest), dir / "d", 1);
    // The id must exist in the manifest, as at() throws for an unknown one.
    std::shared_ptr<VoruzaDCXComponent> component(const std::string& id) const
    {
        return manifest->allComponents().at(id);
    }
    // Standardized so that it can be compared as a plain string with the paths the storage
    // returns.
    std::string components() const { return ns::path::standardizing(dir / "c/components"); }
};

} // namespace

TEST(LocalStorageTest, StorageIdsAndComponentPaths)
{
    Fixture f;
    ASSERT_NE(f.manifest, nullptr);
    const std::string uuid = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
    // The storage id is a UUID in upper case plus the last extension of the component's path:
    // "cover.png" gives ".png", "a.tar.gz" gives just ".gz", and "README" gives no extension.
    struct Case {
        const char* componentId;
        std::string pattern; // of the storage id; empty: no path and no error
    } cases[] = {
        {"cover", uuid + "\\.png"},
        {"tarball", uuid + "\\.gz"},
        {"bare", uuid},
        {"remote", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.componentId);
        ns::ErrorPtr error;
        auto path = CoW::instance()->pathOfComponent(*f.component(c.componentId), *f.manifest, *f.cow, false, &error);
        EXPECT_EQ(error, nullptr);
        // An unmanaged component is not a failure: there is neither a path nor an error, and
        // asking must not allot an id either.
        if (c.pattern.empty()) {
            EXPECT_FALSE(path);
            EXPECT_FALSE(CoW::storageIdForComponent(*f.component(c.componentId), *f.manifest));
            continue;
        }
        ASSERT_TRUE(path);
        std::string storageId = ns::path::lastComponent(*path);
        EXPECT_TRUE(ns::testing::regexMatches(storageId, c.pattern)) << storageId;
        EXPECT_EQ(*path, f.components() + "/" + storageId);
        // Allotted once, recorded in the manifest's map, answered again.
        auto map = CoW::getStorageIdLookupOfManifest(*f.manifest, false);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->objectForKey(c.componentId).stringOr(""), storageId);
        // The flag that selects the pulled branch in the directories scheme is true this time, and
        // the path is still the same. In this scheme the storage id decides, not the branch.
        EXPECT_EQ(CoW::instance()->pathOfComponent(*f.component(c.componentId), *f.manifest, *f.cow, true, nullptr),
                  path);
    }
    // The extension rule on its own.
    EXPECT_TRUE(ns::testing::regexMatches(CoW::storageIdWithPathExtension(*f.component("tarball")), uuid + "\\.gz"));

    // Ids and manifest paths that would lead out of their folder, or differ from what the file system
    // reads at a NUL byte, are refused.
    struct Refusal {
        // The label serves for tracing. Each ask function runs inside the loop below, not while
        // the table is built, so the ids set for "cover" follow one another and do not collide.
        const char* label;
        std::function<std::optional<std::string>(ns::ErrorPtr*)> ask;
        long code;
    } refusals[] = {
        {"storage id ../x",
         [&](ns::ErrorPtr* e) {
             // Replaces the id allotted above. The refusal is expected from the path lookup that
             // follows, so an unusable id already in a manifest is caught as well.
             CoW::setStorageId(std::string("../x"), *f.component("cover"), *f.manifest);
             return CoW::instance()->pathOfComponent(*f.component("cover"), *f.manifest, *f.cow, false, e);
         },
         VoruzaDCXErrorInvalidLocalStoragePath},
        {"storage id with NUL",
         [&](ns::ErrorPtr* e) {
             // The explicit length 10 keeps the NUL and what follows it. Built from the bare
             // literal, the string would end after "ok" and be an acceptable id.
             CoW::setStorageId(std::string("ok\0../../x", 10), *f.component("cover"), *f.manifest);
             return CoW::instance()->pathOfComponent(*f.component("cover"), *f.manifest, *f.cow, false, e);
         },
         VoruzaDCXErrorInvalidLocalStoragePath},
        {"directories ../pull/x",
         [&](ns::ErrorPtr* e) {
             // Starting from the current branch, this path leads to d/pull/x. That is still inside
             // the composite, so the limit has to be the branch folder and not the composite's
             // folder.
             auto pulled = VoruzaDCXMutableComponent::componentWithId(std::string("p"), std::string("../pull/x"),
                                                                      std::nullopt, std::nullopt, std::nullopt);
             return VoruzaDCXLocalStorageDirectories::instance()->pathOfComponent(*pulled, *f.manifest, *f.classic,
                                                                                  false, e);
         },
         VoruzaDCXErrorComponentPathOutsideComposite},
        {"directories path with NUL",
         [&](ns::ErrorPtr* e) {
             // Again 10 characters including the NUL. The file system would read just "a", while
             // the whole string climbs out of the folder.
             auto nul = VoruzaDCXMutableComponent::componentWithId(std::string("n"), std::string("a\0/../../x", 10),
                                                                   std::nullopt, std::nullopt, std::nullopt);
             return VoruzaDCXLocalStorageDirectories::instance()->pathOfComponent(*nul, *f.manifest, *f.classic, false,
                                                                                  e);
         },
         VoruzaDCXErrorComponentPathOutsideComposite},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        ns::ErrorPtr error;
        EXPECT_FALSE(r.ask(&error));
        EXPECT_EQ(errorCode(error), r.code);
        // Both schemes use the same wording in the details, although their error codes differ.
        EXPECT_NE(details(error).find("reaches out of composite directory"), std::string::npos) << details(error);
    }
    // A directories path stays inside its branch folder; the pulled branch has its own.
    auto inside = VoruzaDCXLocalStorageDirectories::instance()->pathOfComponent(*f.component("cover"), *f.manifest,
                                                                                *f.classic, true, nullptr);
    EXPECT_EQ(inside, ns::path::standardizing(f.dir / "d/pull/cover.png"));
}

// Recording takes a file that is already in place and checks its location before changing the
// manifest or the component.
TEST(LocalStorageTest, RecordingAPlacedFile)
{
    Fixture f;
    std::filesystem::create_directories(f.dir / "c/components");
    // The path of this folder begins with the same characters as that of "components", so a prefix
    // test that ignores the separator would accept it.
    std::filesystem::create_directories(f.dir / "c/componentsX");
    writeFile(f.dir / "c/components/NEW.png", "twelve bytes");
    writeFile(f.dir / "c/componentsX/NEW.png", "x");
    auto component = f.component("cover")->mutableCopy();

    // A file deeper inside "components" would be recorded under a name the folder does not hold, and the
    // clean-up would take its sub-folder; a NUL byte would let the check and the file differ.
    std::filesystem::create_directories(f.dir / "c/components/sub");
    writeFile(f.dir / "c/components/sub/NEW.png", "deep");
    // The list holds a sibling folder with a similar name, the composite's own folder, a path that
    // climbs out through "..", the components folder itself, a subfolder, and a NUL after a valid
    // name. In the last one, 20 characters, the NUL and 5 more make 26.
    for (const std::string& outside :
         {std::string("c/componentsX/NEW.png"), std::string("c/NEW.png"), std::string("c/components/../NEW.png"),
          std::string("c/components"), std::string("c/components/sub/NEW.png"),
          std::string("c/components/NEW.png\0/../x", 26)}) {
        SCOPED_TRACE(outside);
        ns::ErrorPtr error;
        EXPECT_FALSE(CoW::instance()->updateComponent(*component, *f.manifest, *f.cow, f.dir / outside, &error));
        EXPECT_EQ(errorCode(error), VoruzaDCXErrorComponentPathOutsideComposite);
        // A null lookup means that even the map was not created, so a refusal leaves no trace in
        // the manifest.
        EXPECT_EQ(CoW::getStorageIdLookupOfManifest(*f.manifest, false), nullptr) << "nothing recorded";
    }
    ns::ErrorPtr error;
    ASSERT_TRUE(
        CoW::instance()->updateComponent(*component, *f.manifest, *f.cow, f.dir / "c/components/NEW.png", &error));
    // The record is the bare file name, which the path lookup later joins to the components
    // folder.
    EXPECT_EQ(CoW::getStorageIdLookupOfManifest(*f.manifest, false)->objectForKey("cover").stringOr(""), "NEW.png");
    // The length comes from the file on disk: "twelve bytes" has 12 characters.
    EXPECT_EQ(component->length().unsignedValue(), 12u);
    // No path: the component loses its file in the copy-on-write scheme, and nothing changes in scheme 1.
    ASSERT_TRUE(CoW::instance()->updateComponent(*component, *f.manifest, *f.cow, std::nullopt, nullptr));
    // The map itself remains; only the entry goes, which is why the lookup can be dereferenced
    // here.
    EXPECT_FALSE(CoW::getStorageIdLookupOfManifest(*f.manifest, false)->containsKey("cover"));

    std::filesystem::create_directories(f.dir / "d/current/images");
    writeFile(f.dir / "d/current/images/moved.png", "abc");
    auto classicComponent = f.component("cover")->mutableCopy();
    ASSERT_TRUE(VoruzaDCXLocalStorageDirectories::instance()->updateComponent(
        *classicComponent, *f.manifest, *f.classic, f.dir / "d/current/images/moved.png", nullptr));
    // In the directories scheme the record is the component's path relative to its branch folder,
    // so "cover.png" becomes "images/moved.png".
    EXPECT_EQ(classicComponent->path(), std::string("images/moved.png"));
    EXPECT_EQ(classicComponent->length().unsignedValue(), 3u);
    // The file would lie inside the composite but in the pulled branch, and recording works on the
    // current one.
    EXPECT_FALSE(VoruzaDCXLocalStorageDirectories::instance()->updateComponent(
        *classicComponent, *f.manifest, *f.classic, f.dir / "d/pull/x.png", &error));
    EXPECT_EQ(errorCode(error), VoruzaDCXErrorComponentPathOutsideComposite);
}

// A storage id stands for certain contents, so it may pass to another manifest only where the
// etags show that both components mean the same contents.
TEST(LocalStorageTest, CarryingStorageIdsKeepsThoseOfEqualEtagsOnly)
{
    auto source = manifestFrom(R"({"manifest-format-version":5,"id":"C","name":"n","type":"t","components":[
      {"id":"same","path":"a.png","etag":"e1"},{"id":"changed","path":"b.png","etag":"e2"},
      {"id":"unrecorded","path":"c.png","etag":"e3"},{"id":"remote","path":"r.png","etag":"e4"}],
      "local":{"copyOnWrite#storageIds":{"same":"S-A.png","changed":"S-B.png","remote":"S-R.png"},
               "unmanagedComponents":{"remote":"UCID"}}})");
    auto target = manifestFrom(R"({"manifest-format-version":5,"id":"C","name":"n","type":"t","components":[
      {"id":"same","path":"a.png","etag":"e1"},{"id":"changed","path":"b.png","etag":"e2-new"},
      {"id":"unrecorded","path":"c.png","etag":"e3"},{"id":"remote","path":"r.png","etag":"e4"},
      {"id":"added","path":"d.png","etag":"e5"}],
      "local":{"copyOnWrite#storageIds":{"remote":"KEPT"}}})");
    ASSERT_TRUE(source && target);
    // The target comes first and the source second. The source is not just read: it can gain an id
    // for a component that had none recorded.
    CoW::instance()->updateLocalStorageDataInManifest(*target, *source);
    auto map = CoW::getStorageIdLookupOfManifest(*target, false);
    auto sourceMap = CoW::getStorageIdLookupOfManifest(*source, false);
    EXPECT_EQ(map->objectForKey("same").stringOr(""), "S-A.png");
    // The default equals the forbidden value, so a missing entry fails as well: "changed" needs an
    // id of its own because "e2" and "e2-new" differ.
    EXPECT_NE(map->objectForKey("changed").stringOr("S-B.png"), "S-B.png");
    // The two defaults differ, so the check cannot pass when both maps lack the entry.
    EXPECT_EQ(map->objectForKey("unrecorded").stringOr(""), sourceMap->objectForKey("unrecorded").stringOr("?"))
        << "allotted in the source first, then shared";
    EXPECT_EQ(map->objectForKey("remote").stringOr(""), "KEPT") << "an unmanaged source leaves the entry alone";
    // This component exists in the target alone and gets a new id. A UUID has 32 digits and 4
    // hyphens, which makes the 36 characters before the extension.
    EXPECT_TRUE(ns::testing::regexMatches(map->objectForKey("added").stringOr(""), ".{36}\\.png"));

    // The map is created on demand, keeping what "local" already held.
    auto bare = manifestFrom(R"({"manifest-format-version":5,"id":"C","name":"n","type":"t","local":{"x":1}})");
    // With false the lookup only reports what is there; with true, as below, it adds the missing
    // map.
    EXPECT_EQ(CoW::getStorageIdLookupOfManifest(*bare, false), nullptr);
    ASSERT_NE(CoW::getStorageIdLookupOfManifest(*bare, true), nullptr);
    auto local = bare->dictionary()->objectForKey("local").dictionary();
    EXPECT_TRUE(local->containsKey("x"));
    EXPECT_TRUE(local->containsKey("copyOnWrite#storageIds"));
}
