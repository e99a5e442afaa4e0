/*
 * Checks how photo assets, their revisions and renditions are read from the service's JSON,
 * archived, copied, compared and described, and how a listing answer becomes photos and pages.
 * Expected values are mostly worked out by hand from kPhotoObject, which goes in either as a
 * parsed dictionary or as raw answer data behind the guard text. The update calls return true on
 * failure, so a successful reading is written as EXPECT_FALSE. Several tests read more than once
 * into the same asset, and their later expectations rest on what earlier readings left in it, so
 * those steps must keep their order.
 */
#include "PhotoTestSupport.h"

#include "model/assets/VoruzaAsset.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/Regex.h"

#include <fstream>

using namespace phototest;
using Asset = VoruzaPhotoAsset;
using Catalog = VoruzaPhotoCatalog;
using Rendition = VoruzaPhotoAssetRendition;
using Revision = VoruzaPhotoAssetRevision;
using Type = VoruzaPhotoAssetRenditionType;

namespace {

// Fixed, so that expected hrefs can be built from it. The hrefs inside kPhotoObject name catalog
// c1 instead: a reading takes them as they stand and does not compare them with the catalog passed
// in.
const std::string kCatalogGuid = "c0ffee00c0ffee00c0ffee00c0ffee00";

// Writes the object to an archive and reads it back as T. It reports failed archiving with EXPECT,
// since gtest's ASSERT macros can't be used in a function that returns a value. A null result is
// left to the caller, which must assert the pointer before using it.
template <class T> std::shared_ptr<const T> roundTrip(const ns::Archivable& root)
{
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(root);
    EXPECT_TRUE(data);
    // The test runs on after a failed EXPECT, so the empty case has to be handled here before the
    // data is dereferenced.
    auto back = data ? ns::KeyedUnarchiver::unarchiveObjectWithData(*data) : std::nullopt;
    return back ? back->objectAs<T>() : nullptr;
}

// Parses JSON that must have a dictionary at the top. Anything else is reported together with its
// text and comes back as null.
ns::DictionaryPtr object(const std::string& json)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(json);
    EXPECT_TRUE(value && value->dictionary()) << json;
    return value ? value->dictionary() : nullptr;
}

// Each call makes a new catalog with a cloud of its own. Tests that compare the asset's catalog or
// cloud by pointer must therefore call this once and keep the result.
Catalog::Ptr catalog()
{
    auto c = Catalog::initWithName(std::string("Lumaro"), kCatalogGuid, VoruzaCloud::create());
    return c;
}

// Keeps the container's iteration order, so comparing the result with a list checks the order of
// the renditions as well as their names.
std::vector<std::string> keysOf(const Asset::Renditions& renditions)
{
    std::vector<std::string> keys;
    for (const auto& [name, rendition] : renditions)
        keys.push_back(name);
    return keys;
}

// A photo object as the service writes one, without the guard.
const char kPhotoObject[] = R"({
  "id": "internal-p1", "_id": "p1", "subtype": "jpeg", "order": "x17",
  "created": "2015-03-02T10:11:12.000Z", "updated": "2015-03-03T10:11:12.000Z",
  "payload": {"importSource": {"fileName": "lake.jpg", "fileSize": "2048", "contentType": "image/jpeg"},
              "userCreated": "2015-03-01"},
  "links": {
    "self": {"href": "/v1.0/catalogs/c1/assets/p1"},
    "/rels/latest_revision": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1"},
    "/rels/master": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/master", "content_type": "image/png"},
    "/rels/proxy_type/2560": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/proxy/2560"},
    "/rels/rendition_type/preview": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/preview"},
    "/rels/rendition_type/2048": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/2048"},
    "/rels/rendition_type/144h": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/144h"},
    "/rels/rendition_type/thumbnail2x": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/t2x"},
    "/rels/rendition_type/fullsize": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/full"},
    "/rels/rendition_type/1024": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/1024"},
    "/rels/rendition_type/favorite": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/fav"},
    "/rels/rendition_type/thumbnail": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/r1/renditions/old"}
  },
  "link_templates": {"/rels/child_revision": {"href": "/v1.0/catalogs/c1/assets/p1/revisions/{revision_id}"}}
})";

} // namespace

// The GUID is what follows "/revisions/", matched in any letter case, up to the first character
// that is no word character. It needs at least two characters.
TEST(PhotoRevisions, GUIDsFromHrefs)
{
    struct Case {
        std::optional<std::string> href, guid;
    };
    // An empty guid in a row means that no GUID may be found. In "/revisions/abc-def?x=1" the
    // hyphen ends the match at "abc", while in "/revisions/-ab/renditions/x" the hyphen is the
    // free first character. In "/revisions/a/x/revisions/bc" the lone "a" is too short, so the
    // search moves on and finds "bc".
    for (const Case& c :
         {Case{"v1.0/catalogs/c1/assets/a1/revisions/3f2a9b", "3f2a9b"},
          Case{"v1.0/catalogs/c1/assets/a1/REVISIONS/3f2a9b/master", "3f2a9b"},
          Case{"/v1.0/catalogs/c1/assets/a1/revisions/abc/master", "abc"}, Case{"/revisions/abc-def?x=1", "abc"},
          // One character, then word characters: the first may be anything.
          Case{"/revisions/-ab/renditions/x", "-ab"}, Case{"/revisions/a", std::nullopt},
          Case{"/revisions/a/x/revisions/bc", "bc"},
          // Letters beyond ASCII are word characters too.
          Case{"/revisions/\u00fcn\u00ef/x", "\u00fcn\u00ef"}, Case{"v1.0/catalogs/c1/assets/a1/master", std::nullopt},
          Case{std::nullopt, std::nullopt}})
        EXPECT_EQ(Revision::initWithHref(c.href)->GUID(), c.guid) << c.href.value_or("nil");

    auto a = Revision::initWithGUID(std::string("3f2a9b"));
    EXPECT_TRUE(a->isEqualToRevision(*Revision::initWithGUID(std::string("3f2a9b"))));
    EXPECT_FALSE(a->isEqualToRevision(*Revision::initWithGUID(std::string("3f2a9c"))));
    // A missing GUID equals nothing, not even another missing one, so two unidentified revisions
    // never pass for the same.
    EXPECT_FALSE(Revision::initWithGUID(std::nullopt)->isEqualToRevision(*Revision::initWithGUID(std::nullopt)));
    EXPECT_EQ(a->copy()->GUID(), "3f2a9b") << "copying makes no new GUID";
    EXPECT_TRUE(ns::testing::regexMatches(*Revision::create()->GUID(), "[0-9a-f]{32}"));
    // The two calls make two revisions, and each must draw a GUID of its own.
    EXPECT_NE(Revision::create()->GUID(), Revision::create()->GUID());
    // The expected text is built from a dictionary with the same entries, so the test does not
    // depend on how dictionaries are printed.
    EXPECT_EQ(Revision::initWithGUID(std::nullopt)->description(),
              ns::Value(ns::Dictionary::create({{"guid", "unknown"}})).description());
}

// Renditions take their GUID from the href by a stricter rule than revisions do: the whole tail
// has to fit, not just its start.
TEST(PhotoRenditions, HrefsTypesArchivesAndDescriptions)
{
    // gtest can run a test alone or in another order, so each test that reads archives back
    // registers the class itself.
    VoruzaPhotoAsset::registerArchiveClass();
    const std::string href = "/v1.0/catalogs/c1/assets/a1/revisions/r1/renditions/x9";
    auto linked = Rendition::initWithHref(href, Type::Image2048);
    EXPECT_EQ(linked->GUID(), "x9");
    EXPECT_EQ(linked->dataPath()->absoluteString(), href);
    // Both path words match in any letter case, as "revisions" does for a revision.
    EXPECT_EQ(Rendition::initWithHref("/x/REVISIONS/r1/Renditions/x9", Type::Image2048)->GUID(), "x9");
    EXPECT_EQ(Rendition::initWithHref("/revisions/-r/renditions/\u00e9t\u00e9", Type::Image2048)->GUID(),
              "\u00e9t\u00e9");
    // A one-character rendition id is too short, just like a one-character revision id.
    EXPECT_FALSE(Rendition::initWithHref("/revisions/r1/renditions/x", Type::Image2048)->GUID());
    // The query costs the rendition its GUID but not its path: the data can still be fetched from
    // the full href, "?size=2" included.
    auto queried = Rendition::initWithHref(href + "?size=2", Type::Image2048);
    EXPECT_FALSE(queried->GUID()) << "the href must end at the rendition id";
    EXPECT_EQ(queried->dataPath()->absoluteString(), href + "?size=2");

    struct Row {
        long value;
        const char *typeString, *name;
    };
    // The numbers are written out so that reordering or inserting enumerators fails here. Note the
    // last row: ImageThumbnail is "144h" on the service, not "thumbnail".
    for (const Row& row : {Row{0, "fullsize", "ImageFullSize"}, Row{1, "favorite", "ImageFavorite"},
                           Row{2, "preview", "ImagePreview"}, Row{3, "2048", "Image2048"}, Row{4, "1024", "Image1024"},
                           Row{5, "thumbnail2x", "ImageThumbnail2x"}, Row{6, "144h", "ImageThumbnail"}}) {
        const auto type = static_cast<Type>(row.value);
        EXPECT_EQ(VoruzaPhotoAssetRenditionTypeString(type), row.typeString);
        EXPECT_EQ(VoruzaPhotoAssetRenditionLinkRelation(type), std::string("/rels/rendition_type/") + row.typeString);
        EXPECT_NE(Rendition::initWithGUID(std::string("g"), nullptr, type)->description().find(row.name),
                  std::string::npos);
    }
    // 9 lies outside the known values 0 to 6. It yields no string, and the description falls back
    // to "unknown" instead of failing.
    EXPECT_FALSE(VoruzaPhotoAssetRenditionTypeString(static_cast<Type>(9)));
    auto odd = Rendition::initWithGUID(std::nullopt, nullptr, static_cast<Type>(9));
    EXPECT_EQ(odd->description(),
              ns::Value(ns::Dictionary::create({{"guid", "unknown"}, {"type", "unknown"}, {"path", "unknown"}}))
                  .description());
    EXPECT_NE(linked->description().find(href), std::string::npos) << "the path of the data";

    // By GUID: no "path" in the archive, and none after it.
    auto byGuid = Rendition::initWithGUID(std::string("g1"), Revision::create(), Type::ImageThumbnail);
    // The expected text is the class name followed by the archived keys in alphabetical order. The
    // revision handed to initWithGUID is not among them, so it is not carried through an archive.
    EXPECT_EQ(archivedKeys(ns::Archivable(byGuid), "rendition-guid"), "VoruzaPhotoAssetRendition guid type\n");
    auto back = roundTrip<Rendition>(ns::Archivable(byGuid));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->dataPath());
    EXPECT_EQ(back->type(), Type::ImageThumbnail);
    EXPECT_EQ(archivedKeys(ns::Archivable(linked), "rendition-href"), "VoruzaPhotoAssetRendition guid path type\n");
    back = roundTrip<Rendition>(ns::Archivable(linked));
    // The path is asserted along with the object because the next line dereferences it.
    ASSERT_TRUE(back && back->dataPath());
    EXPECT_EQ(back->dataPath()->absoluteString(), href);
    EXPECT_EQ(archivedKeys(ns::Archivable(Revision::initWithGUID(std::string("r"))), "revision"),
              "VoruzaPhotoAssetRevision guid\n");
    // Without a GUID no key is written at all, which leaves the class name and its trailing space.
    EXPECT_EQ(archivedKeys(ns::Archivable(Revision::initWithGUID(std::nullopt)), "revision-none"),
              "VoruzaPhotoAssetRevision \n");

    // An upload names its own GUID; a copy keeps every field.
    auto upload = Rendition::initWithPath(ns::URL::fileURLWithPath("/tmp/r.png"), Type::Image1024);
    // The file path holds no revision or rendition part to take an id from, so a new one is made.
    EXPECT_TRUE(ns::testing::regexMatches(*upload->GUID(), "[0-9a-f]{32}"));
    auto copy = upload->copy();
    EXPECT_EQ(copy->GUID(), upload->GUID());
    EXPECT_EQ(copy->dataPath(), upload->dataPath());
    EXPECT_EQ(copy->type(), Type::Image1024);
}

// One photo object of the service, read into a record, and the readings that follow it.
TEST(PhotoAssetReading, ReadsThePhotoObject)
{
    // Kept in a variable because the asset must later hand back this very catalog and its cloud.
    auto photos = catalog();
    auto asset = std::make_shared<Asset>();
    // Starts with an old error in place to prove that a successful reading clears it.
    ns::ErrorPtr error = ns::Error::create("stale", 1);
    EXPECT_FALSE(asset->updateFromDictionary(object(kPhotoObject), photos, &error));
    EXPECT_FALSE(error);
    // The two ids are easy to swap: "_id" becomes the GUID, while "id" is only the internal id.
    EXPECT_EQ(asset->GUID(), "p1");
    EXPECT_EQ(asset->internalID(), "internal-p1");
    EXPECT_EQ(asset->type(), VoruzaPhotoAssetTypeImage);
    EXPECT_EQ(asset->order(), "x17");
    EXPECT_EQ(asset->name(), "lake.jpg");
    // The service writes fileSize as the string "2048"; the record holds it as a number.
    EXPECT_EQ(asset->size(), 2048);
    EXPECT_EQ(asset->contentType(), "image/jpeg") << "the import source's type comes first";
    // The metadata is the answer's "payload", so userCreated is found at its top level.
    EXPECT_EQ(asset->metadata()->objectForKey("userCreated").stringOr(), "2015-03-01");
    EXPECT_EQ(asset->catalog(), photos);
    EXPECT_EQ(asset->cloud(), photos->cloud());
    EXPECT_EQ(asset->href(), "/v1.0/catalogs/c1/assets/p1");
    ASSERT_TRUE(asset->revision());
    // Cut out of the latest_revision href, whose path ends in "/revisions/r1".
    EXPECT_EQ(asset->revision()->GUID(), "r1");
    EXPECT_EQ(asset->latestRevisionHref(), "/v1.0/catalogs/c1/assets/p1/revisions/r1");
    // The placeholder stays unfilled: the record keeps the template itself, not an href made from
    // it.
    EXPECT_EQ(asset->childRevisionTemplateHref(), "/v1.0/catalogs/c1/assets/p1/revisions/{revision_id}");
    EXPECT_EQ(asset->master()->absoluteString(), "/v1.0/catalogs/c1/assets/p1/revisions/r1/master");
    EXPECT_TRUE(asset->masterDataExists());
    EXPECT_EQ(asset->proxy()->absoluteString(), "/v1.0/catalogs/c1/assets/p1/revisions/r1/proxy/2560");
    EXPECT_TRUE(asset->proxyDataExists());
    // The reader's own order, whatever the answer's; an old relation name is no rendition.
    EXPECT_EQ(keysOf(asset->renditions()),
              (std::vector<std::string>{"144h", "thumbnail2x", "2048", "1024", "fullsize", "favorite", "preview"}));
    auto thumb = asset->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->type(), Type::ImageThumbnail2x);
    // The GUID comes from the end of the href, ".../renditions/t2x", and not from the relation
    // name thumbnail2x. The two differ in the fixture so that a mix-up shows.
    EXPECT_EQ(thumb->GUID(), "t2x");
    EXPECT_FALSE(asset->renditionNamed("thumbnail"));

    // Without "links": the href goes, master, proxy, renditions and revision stay.
    EXPECT_FALSE(asset->updateFromDictionary(object(R"({"subtype": "png", "updated": "later"})"), photos, nullptr));
    EXPECT_FALSE(asset->href());
    EXPECT_TRUE(asset->master() && asset->proxy() && asset->masterDataExists());
    // kPhotoObject has eight rendition links, of which "thumbnail" is not read, which leaves
    // seven.
    EXPECT_EQ(asset->renditions().size(), 7u);
    EXPECT_EQ(asset->revision()->GUID(), "r1");
    EXPECT_EQ(asset->type(), VoruzaPhotoAssetTypeImage) << "another subtype keeps the type";
    EXPECT_EQ(asset->name(), "lake.jpg") << "no payload keeps the name";
    // Metadata is replaced on each reading, unlike the name, which stays until a payload brings a
    // new one.
    EXPECT_TRUE(asset->metadata()->empty()) << "no payload is empty metadata";
    // Dates are kept as the service wrote them; even a word that is no date passes through
    // unparsed.
    EXPECT_EQ(asset->modificationDate().stringOr(), "later");

    // Only "self": no renditions, master and proxy untouched.
    EXPECT_FALSE(asset->updateFromDictionary(object(R"({"links": {"self": {"href": "/v1.0/x"}}})"), photos, nullptr));
    // When "links" is present, the renditions are rebuilt from it, so missing ones are dropped.
    // Master and proxy change only when their own link is there.
    EXPECT_TRUE(asset->renditions().empty());
    EXPECT_TRUE(asset->master() && asset->proxy());
    EXPECT_EQ(asset->href(), "/v1.0/x");

    // A master that is no URL, and an import source without a type: the master link's type fills it.
    auto fresh = std::make_shared<Asset>();
    EXPECT_FALSE(fresh->updateFromDictionary(object(R"({"subtype": "png", "created": "2015-03-02",
                   "payload": {"importSource": {"fileName": "a.png"}},
                   "links": {"/rels/master": {"href": "a b\u0001", "content_type": "image/png"},
                             "/rels/proxy_type/2560": {"href": "/p"}}})"),
                                             photos, nullptr));
    // The space and the control character keep the href from becoming a URL, so neither a master
    // nor its data flag is set. The proxy beside it is read all the same.
    EXPECT_FALSE(fresh->master());
    EXPECT_FALSE(fresh->masterDataExists());
    EXPECT_TRUE(fresh->proxyDataExists());
    // The link's content type is used even though its href was rejected.
    EXPECT_EQ(fresh->contentType(), "image/png");
    EXPECT_EQ(fresh->size(), 0);
    // An unknown subtype leaves the field alone: this new record stays at unknown, while the
    // earlier one, read as jpeg first, stayed an image after the same "png".
    EXPECT_EQ(fresh->type(), VoruzaPhotoAssetTypeUnknown) << "png is no known subtype";
    EXPECT_EQ(fresh->creationDate().stringOr(), "2015-03-02");
    EXPECT_EQ(fresh->modificationDate().stringOr(), "2015-03-02") << "created alone sets both dates";
    // A payload without an import source keeps name, size and type.
    EXPECT_FALSE(fresh->updateFromDictionary(object(R"({"payload": {"note": 1}})"), photos, nullptr));
    EXPECT_EQ(fresh->name(), "a.png");
    EXPECT_EQ(fresh->contentType(), "image/png");
    // The new payload has replaced the metadata as a whole, even though name and content type were
    // kept.
    EXPECT_EQ(fresh->metadata()->objectForKey("note").integerValue(), 1);
}

// Raw answers carry "while (1) {}" before the JSON, which has to be removed before parsing. One
// asset serves the whole test, so the failures can be checked against the good first reading.
TEST(PhotoAssetReading, AnswerDataBehindTheGuard)
{
    auto photos = catalog();
    auto asset = std::make_shared<Asset>();
    ns::ErrorPtr error;
    EXPECT_FALSE(
        asset->updateFromData(ns::Data::fromString(std::string("while (1) {}") + kPhotoObject), photos, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(asset->GUID(), "p1");

    struct Case {
        std::optional<std::string> body;
        long code;
        const char* details;
    };
    // Two kinds of failure: JSON that parses but is no dictionary gives code 2 with details, and
    // no data at all gives code 11 without them.
    for (const Case& c : {Case{"while (1) {}[1, 2]", 2, "Parsed asset data is not of type dictionary."},
                          Case{"while (1) {}\"text\"", 2, "Parsed asset data is not of type dictionary."},
                          Case{std::nullopt, 11, ""}}) {
        EXPECT_TRUE(asset->updateFromData(
            c.body ? std::optional<ns::Data>(ns::Data::fromString(*c.body)) : std::nullopt, photos, &error));
        // Must stop the test on null, since the following lines dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
        EXPECT_EQ(error->code(), c.code) << c.body.value_or("nil");
        // stringOr turns a missing entry into an empty string, which is what the row without data
        // expects.
        EXPECT_EQ(infoOf(error, "VoruzaErrorDetailsStringKey").stringOr(), c.details);
    }
    // This text is no JSON, so the error comes from the parser, and only its presence is checked,
    // not its domain or code.
    EXPECT_TRUE(asset->updateFromData(ns::Data::fromString("<html>"), photos, &error));
    EXPECT_TRUE(error) << "the reader's error";
    // By now four failed readings have gone through this asset.
    EXPECT_EQ(asset->GUID(), "p1") << "a failed reading changes nothing";
    EXPECT_EQ(asset->renditions().size(), 7u);
}

// Follows a record through its life outside a reading: made locally, archived and restored,
// copied, compared and described.
TEST(PhotoAssetRecord, MadeCopiedComparedArchivedAndDescribed)
{
    VoruzaPhotoAsset::registerArchiveClass();
    auto photos = catalog();
    auto made = Asset::initWithName(std::string("lake.jpg"), std::nullopt, photos);
    EXPECT_TRUE(ns::testing::regexMatches(*made->GUID(), "[0-9a-f]{32}"));
    // A locally made photo has no href from the service, so it is put together from the catalog's
    // GUID and its own. It has no leading slash, unlike the hrefs in kPhotoObject.
    EXPECT_EQ(made->href(), "v1.0/catalogs/" + kCatalogGuid + "/assets/" + *made->GUID());
    EXPECT_EQ(made->cloud(), photos->cloud());
    // The metadata is an empty dictionary rather than null, so it can be used right after
    // creation.
    EXPECT_TRUE(made->metadata() && made->metadata()->empty());
    EXPECT_TRUE(made->renditions().empty());
    EXPECT_FALSE(made->masterDataExists());

    // Archive: the base keys with every key of the record, "name" only when set.
    auto plain = std::make_shared<Asset>();
    // The archive names the real class although the pointer is to the base. Keys such as master
    // and revision are written even when unset, whereas guid, href and cloud are left out.
    EXPECT_EQ(archivedKeys(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(plain)), "asset-plain"),
              "VoruzaPhotoAsset catalog child-revision-template-href content-type master master-data-exists "
              "metadata order proxy proxy-data-exists renditions revision size type\n");
    auto asset = std::make_shared<Asset>();
    ASSERT_FALSE(asset->updateFromDictionary(object(kPhotoObject), photos, nullptr));
    // Beyond the keys of the empty asset this adds cloud, created, guid, href, internal-id,
    // modified and name, all set by the reading.
    EXPECT_EQ(archivedKeys(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(asset)), "asset-read"),
              "VoruzaPhotoAsset catalog child-revision-template-href cloud content-type created guid href "
              "internal-id master master-data-exists metadata modified name order proxy proxy-data-exists "
              "renditions revision size type\n");
    auto back = roundTrip<Asset>(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(asset)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToAsset(*asset));
    EXPECT_EQ(back->name(), "lake.jpg");
    EXPECT_EQ(back->size(), 2048);
    EXPECT_EQ(back->type(), VoruzaPhotoAssetTypeImage);
    EXPECT_EQ(back->order(), "x17");
    EXPECT_EQ(back->master(), asset->master());
    EXPECT_TRUE(back->masterDataExists() && back->proxyDataExists());
    EXPECT_EQ(back->revision()->GUID(), "r1");
    EXPECT_EQ(keysOf(back->renditions()), keysOf(asset->renditions()));
    EXPECT_EQ(back->renditionNamed("144h")->GUID(), "144h");
    EXPECT_EQ(back->metadata()->objectForKey("userCreated").stringOr(), "2015-03-01");
    EXPECT_FALSE(back->latestRevisionHref()) << "not archived: known again once read from the service";

    // A copy is equal and holds copies of its own.
    auto copy = std::static_pointer_cast<Asset>(asset->copy());
    EXPECT_TRUE(copy->isEqualToAsset(*asset));
    // The copy's catalog is another object, yet the two assets are equal, so the comparison does
    // not go by the catalog's pointer.
    EXPECT_NE(copy->catalog(), asset->catalog());
    EXPECT_NE(copy->revision(), asset->revision());
    EXPECT_NE(copy->renditionNamed("2048"), asset->renditionNamed("2048"));
    EXPECT_EQ(copy->renditionNamed("2048")->GUID(), "2048");
    // Changes the copy only; if the metadata were shared, the original would show "changed" below.
    copy->metadata()->setObject(ns::Value("changed"), "userCreated");
    EXPECT_EQ(asset->metadata()->objectForKey("userCreated").stringOr(), "2015-03-01");
    EXPECT_FALSE(copy->latestRevisionHref());
    EXPECT_EQ(copy->size(), 2048);

    // Equal GUIDs in other catalogs are other photos; no catalog is never equal.
    auto elsewhere = std::static_pointer_cast<Asset>(asset->copy());
    // Only the catalog is exchanged. The photo's own GUID stays the same, which is what separates
    // the two kinds of equality.
    elsewhere->setCatalog(Catalog::initWithName(std::string("Other"), std::nullopt, nullptr));
    EXPECT_FALSE(elsewhere->isEqualToAsset(*asset));
    EXPECT_TRUE(elsewhere->isEqual(asset.get())) << "the base's equality is the GUID alone";
    elsewhere->setCatalog(nullptr);
    // Holds even when an asset is compared with itself, so this comparison can't serve as an
    // identity check.
    EXPECT_FALSE(elsewhere->isEqualToAsset(*elsewhere));

    (void)plain->description();
    auto d = plain->objectDescription();
    ASSERT_TRUE(d);
    for (const char* key : {"name", "catalog", "content-type", "revision"})
        EXPECT_EQ(d->objectForKey(key).stringOr(), "unknown") << key;
    for (const char* key : {"child-revision-template-href", "master", "proxy", "order"})
        EXPECT_EQ(d->objectForKey(key).stringOr(), "<none>") << key;
    EXPECT_EQ(d->objectForKey("type").stringOr(), "unknown");
    EXPECT_EQ(d->objectForKey("size").integerValue(), 0);
    EXPECT_EQ(d->objectForKey("guid").stringOr(), "unknown") << "the base's entries too";
    (void)asset->description();
    EXPECT_EQ(asset->objectDescription()->objectForKey("type").stringOr(), "image");
    // Catalog and revision appear as short labels, the catalog's name and the revision's GUID, not
    // as nested descriptions.
    EXPECT_EQ(asset->objectDescription()->objectForKey("catalog").stringOr(), "Lumaro");
    EXPECT_EQ(asset->objectDescription()->objectForKey("revision").stringOr(), "r1");
}

// A listing answer: photos of the catalog in order, their pages, hrefs only on the service.
TEST(PhotoListing, ReadsPhotosAndPages)
{
    auto photos = catalog();
    auto cloud = VoruzaCloud::create();
    const std::string base = "https://photos.invalid/";
    struct Case {
        std::string body;
        std::size_t count;
        bool previous, next, error;
    };
    const std::string entry = std::string(kPhotoObject);
    // The fields after the body are the photo count and whether a previous page, a next page and
    // an error are expected. The number 3 among the assets is skipped, but an empty object counts
    // as a photo. A link gives a page only if its query holds a paging parameter, so "limit=5"
    // alone gives none. Without "assets", or with an array at the top, there are no photos, pages
    // or error; only text that is no JSON sets the error.
    for (const Case& c :
         {Case{"while (1) {}{\"assets\": [" + entry + ", 3, " + entry +
                   "], \"links\": {\"prev\": {\"href\": \"/a?limit=5&captured_after=2015\"}, \"next\": "
                   "{\"href\": \"/a?limit=5&CAPTURED_BEFORE=2015-03-02T10%3A11%3A12.000Z\"}}}",
               2, true, true, false},
          Case{R"({"assets": [], "links": {"next": {"href": "/a?limit=5&order_after=x17"}}})", 0, false, true, false},
          Case{R"({"assets": [{}], "links": {"prev": {"href": "/a?limit=5"}, "next": 7}})", 1, false, false, false},
          Case{R"({"links": {"next": {"href": "/a?limit=5&order_after=x17"}}})", 0, false, false, false},
          Case{R"([{"_id": "p1"}])", 0, false, false, false}, Case{"while (1) {}<html>", 0, false, false, true}}) {
        // Declared inside the loop so that each row starts with no pages and no error from the row
        // before.
        VoruzaPhotoPage::Ptr previous, next;
        ns::ErrorPtr error;
        auto list = VoruzaPhotoSession::photosFromListing(ns::Data::fromString(c.body), photos, cloud, base, &previous,
                                                          &next, &error);
        EXPECT_EQ(list.size(), c.count) << c.body;
        EXPECT_EQ(bool(previous), c.previous) << c.body;
        EXPECT_EQ(bool(next), c.next) << c.body;
        EXPECT_EQ(bool(error), c.error) << c.body;
        for (const auto& photo : list) {
            EXPECT_EQ(photo->catalog(), photos);
            EXPECT_EQ(photo->baseHref(), base);
        }
        if (c.count == 2) {
            EXPECT_EQ(list[0]->href(), "/v1.0/catalogs/c1/assets/p1");
            // The key is the paging parameter exactly as it stands in the link, without "limit=5".
            // Its name is recognised in any letter case, but neither the case nor the "%3A"
            // escapes are changed.
            EXPECT_EQ(next->key(), "CAPTURED_BEFORE=2015-03-02T10%3A11%3A12.000Z");
            EXPECT_EQ(previous->key(), "captured_after=2015");
        }
    }
    // An href elsewhere is not kept.
    auto list = VoruzaPhotoSession::photosFromListing(
        ns::Data::fromString(R"({"assets": [{"_id": "p", "links": {"self": {"href": "https://evil.invalid/x"}}},
                                            {"_id": "q", "links": {"self": {"href": "//evil.invalid/y"}}},
                                            {"_id": "r", "links": {"self": {"href": "https://photos.invalid/z"}}},
                                            {"_id": "s", "links": {"self": {"href": "file:///etc/passwd"}}}]})"),
        photos, cloud, base, nullptr, nullptr, nullptr);
    // All four photos are listed: an unusable href is dropped, not the photo that has it. The call
    // also shows that the page and error pointers may be null.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FALSE(list[3]->href()) << "no host is no place on the service";
    EXPECT_FALSE(list[0]->href());
    // An href starting with "//" has no scheme but still names a host of its own, so it is not
    // taken for a path on the service.
    EXPECT_FALSE(list[1]->href());
    // An absolute href is kept, unshortened, when its host is that of the base.
    EXPECT_EQ(list[2]->href(), "https://photos.invalid/z");
}

// The server's photo record as the reader takes it: the same fixture the fuzz target is seeded with.
TEST_F(PhotoTest, TheServersPhotoRecordReads)
{
    // Passes the test server's own JSON through the same reader as a real answer, guard included,
    // so that a change to the server's records that the reader can't follow shows up here.
    server.addPhoto(kCatalogGuid, "p9", "pond.jpg");
    auto asset = std::make_shared<Asset>();
    ns::ErrorPtr error;
    EXPECT_FALSE(asset->updateFromData(ns::Data::fromString(std::string(voruza::testing::PhotoServiceServer::kGuard) +
                                                            server.photoJSON(kCatalogGuid, "p9")),
                                       catalog(), &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(asset->name(), "pond.jpg");
    EXPECT_EQ(asset->revision()->GUID(), "revp9");
    EXPECT_EQ(asset->renditionNamed("2048")->GUID(), "2048");
    // The server's record offers every rendition the reader knows, as kPhotoObject does.
    EXPECT_EQ(asset->renditions().size(), 7u);
}
