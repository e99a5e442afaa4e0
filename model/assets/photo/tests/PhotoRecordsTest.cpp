/*
 * Checks the record and page value types on their own, without a server: equality, copying, keyed
 * archiving and descriptions. Records are equal by GUID whatever their class, and pages by key,
 * but two objects that lack one are not equal. The archive checks register the class first, then
 * look at the stored keys and at the object decoded again. An unset field leaves no key in the
 * archive, yet still shows up in the description.
 */
#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhoto.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using phototest::archivedKeys;

namespace {

// A second kind of record: the base compares GUIDs alone, across kinds.
class OtherKind : public VoruzaPhoto {
protected:
    // copy() gets its target from here, so the copy of an OtherKind is an OtherKind again; the
    // cast in the copy test depends on this override.
    Ptr newRecord() const override { return std::make_shared<OtherKind>(); }
};

// Passing nullopt gives a record without a GUID, which the tests use as the blank or fresh one.
VoruzaPhoto::Ptr record(std::optional<std::string> guid)
{
    auto photo = std::make_shared<VoruzaPhoto>();
    photo->setGUID(std::move(guid));
    return photo;
}

} // namespace

TEST(PhotoRecords, EqualityIsByGUIDAcrossKinds)
{
    auto a = record("0123456789abcdef0123456789abcdef");
    auto other = std::make_shared<OtherKind>();
    other->setGUID(a->GUID());
    struct Case {
        VoruzaPhoto::Ptr left, right;
        bool equal;
    };
    // A blank record equals itself but not another blank one, so identity has to be settled before
    // the GUIDs are compared. Treating two missing GUIDs as equal would make all unsaved records
    // the same.
    auto blank = record(std::nullopt);
    for (const Case& c :
         {Case{a, record(a->GUID()), true}, Case{a, other, true}, Case{other, a, true},
          Case{a, record("ffffffffffffffffffffffffffffffff"), false}, Case{blank, record(std::nullopt), false},
          Case{blank, blank, true}, Case{blank, a, false}, Case{a, nullptr, false}}) {
        EXPECT_EQ(c.left->isEqual(c.right.get()), c.equal)
            << c.left->GUID().value_or("-") << " " << (c.right ? c.right->GUID().value_or("-") : "null");
    }
}

TEST(PhotoRecords, CopiesArchivesAndDescriptions)
{
    // Must come before the decoding below, which finds the class through this registration. Each
    // test that decodes does it for itself, so it can also run alone.
    VoruzaPhoto::registerArchiveClass();
    auto full = std::make_shared<OtherKind>();
    full->setGUID("0123456789abcdef0123456789abcdef");
    full->setInternalID("internal-1");
    full->setHref("/v1.0/catalogs/0123456789abcdef0123456789abcdef");
    full->setBaseHref("https://photos.invalid/");
    full->setCreationDate(ns::Value("2015-03-02T10:11:12.000Z"));
    full->setModificationDate(ns::Value("2015-03-03T10:11:12.000Z"));
    full->setCloud(VoruzaCloud::create());

    auto copy = full->copy();
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherKind>(copy));
    EXPECT_TRUE(copy->isEqual(full.get()));
    EXPECT_EQ(copy->href(), full->href());
    EXPECT_EQ(copy->creationDate().stringOr(), "2015-03-02T10:11:12.000Z");
    ASSERT_TRUE(copy->cloud());
    // The cloud is copied as well: the two records hold different objects, not one shared between
    // them.
    EXPECT_NE(copy->cloud(), full->cloud());
    // The copy holds its own texts: changing one leaves the other.
    copy->setHref("elsewhere");
    EXPECT_EQ(full->href(), "/v1.0/catalogs/0123456789abcdef0123456789abcdef");

    // With no field set, the archive names the class and holds no key at all.
    EXPECT_EQ(archivedKeys(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(record(std::nullopt))), "fresh"),
              "VoruzaPhoto \n");
    // The fields are moved to a plain VoruzaPhoto because the key lists below expect that class
    // name; full is an OtherKind.
    auto plain = std::make_shared<VoruzaPhoto>();
    plain->setGUID(full->GUID());
    plain->setHref(full->href());
    plain->setBaseHref(full->baseHref());
    plain->setCreationDate(full->creationDate());
    plain->setModificationDate(full->modificationDate());
    plain->setCloud(full->cloud());
    EXPECT_EQ(archivedKeys(ns::Archivable(plain), "noid"), "VoruzaPhoto base-href cloud created guid href modified\n");
    // Setting this one field adds exactly one key, internal-id, to the list just checked.
    plain->setInternalID("internal-1");
    EXPECT_EQ(archivedKeys(ns::Archivable(plain), "full"),
              "VoruzaPhoto base-href cloud created guid href internal-id modified\n");

    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(plain));
    ASSERT_TRUE(data);
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    // The unarchiver returns a general value, so the type is checked as a separate step before its
    // fields are read.
    auto decoded = back->objectAs<VoruzaPhoto>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->internalID(), "internal-1");
    EXPECT_EQ(decoded->baseHref(), "https://photos.invalid/");
    EXPECT_EQ(decoded->modificationDate().stringOr(), "2015-03-03T10:11:12.000Z");
    EXPECT_TRUE(decoded->cloud());

    auto fresh = record(std::nullopt);
    (void)fresh->description();
    // Only the dictionary is examined; the text that description() returns is thrown away.
    ASSERT_TRUE(fresh->objectDescription());
    // Seven is the number of names in the loop below, so there is an entry for each field, set or
    // not, and no other.
    EXPECT_EQ(fresh->objectDescription()->count(), 7u);
    for (const char* key : {"internal-id", "guid", "href", "base-href", "created", "modified", "cloud"})
        EXPECT_EQ(fresh->objectDescription()->objectForKey(key).stringOr(), "unknown") << key;
}

TEST(PhotoRecords, PagesCompareArchiveAndCopyTheirKeys)
{
    VoruzaPhoto::registerArchiveClass();
    VoruzaPhotoPage a, b, none, none2;
    // The key is a piece of a query string and stays percent-encoded, here and through the
    // archive.
    a.setKey("captured_before=2015-03-02T10%3A11%3A12.000Z");
    b.setKey(a.key());
    EXPECT_TRUE(a.isEqualToPage(b));
    // Pages follow the records' rule: two without a key are not equal.
    EXPECT_FALSE(none.isEqualToPage(none2));
    EXPECT_FALSE(a.isEqualToPage(none));
    EXPECT_TRUE(a.copy()->isEqualToPage(a));

    // The archiver is given a shared pointer, so the page on the stack is copied into one.
    auto page = std::make_shared<VoruzaPhotoPage>(a);
    EXPECT_EQ(archivedKeys(ns::Archivable(page), "page"), "VoruzaPhotoPage key\n");
    EXPECT_EQ(archivedKeys(ns::Archivable(std::make_shared<VoruzaPhotoPage>()), "nopage"), "VoruzaPhotoPage \n");
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*ns::KeyedArchiver::archivedDataWithRootObject(page));
    ASSERT_TRUE(back && back->objectAs<VoruzaPhotoPage>());
    EXPECT_EQ(back->objectAs<VoruzaPhotoPage>()->key(), a.key());
}
