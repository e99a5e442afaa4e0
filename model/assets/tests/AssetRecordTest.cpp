/*
 * Checks asset records built in memory: the lookups between file extensions and MIME types, the
 * reading of storage dates, the refusal or escaping of names, equality and hashing, copying,
 * describing, and a request handle that holds no request. Each test makes the records it needs and
 * takes nothing from another test. Tests that walk a list of inputs print the input at fault.
 */
#include "model/assets/VoruzaAsset.h"
#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/network/VoruzaCloud.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unordered_set>

namespace {

using namespace std::chrono;

TEST(MimeTables, AnswerOnlyTheirOwnRowsWhateverTheCase)
{
    // A nullopt is nil on either side: nothing asked, or no row found. The two directions are not
    // inverses: psb and psd both give image/vnd.voruza.tamsor, which gives back psd, and ait gives
    // application/pdf, which gives back pdf.
    struct Case {
        std::optional<std::string> extension, type;
    };
    // extension -> type
    for (const Case& c :
         {Case{"PNG", "image/png"}, Case{"png", "image/png"}, Case{"jpeg", std::nullopt}, Case{"tif", std::nullopt},
          Case{"jpg", "image/jpeg"}, Case{"ait", "application/pdf"}, Case{"indt", "application/octet-stream"},
          Case{"psb", "image/vnd.voruza.tamsor"}, Case{"psd", "image/vnd.voruza.tamsor"},
          Case{"mov", "video/quicktime"}, Case{std::nullopt, std::nullopt}})
        EXPECT_EQ(VoruzaAssetMimeTypes::mimeTypeForExtension(c.extension), c.type) << c.extension.value_or("nil");
    // type -> extension
    for (const Case& c :
         {Case{"png", "IMAGE/PNG"}, Case{std::nullopt, "image/jpg"}, Case{"pdf", "application/pdf"},
          Case{"psd", "image/vnd.voruza.tamsor"}, Case{std::nullopt, kVoruzaMimeTypeVideoMetadata},
          Case{"mov", "video/quicktime"}, Case{"ai", "application/linovar"}, Case{std::nullopt, std::nullopt}})
        EXPECT_EQ(VoruzaAssetFileExtensions::extensionForMIMEType(c.type), c.extension) << c.type.value_or("nil");
}

TEST(AssetRecord, StorageDatesParseInTheirTwoFormsOnly)
{
    const auto expected = system_clock::time_point(seconds(1425463872)); // 2015-03-04T10:11:12Z
    const auto withMilliseconds = VoruzaAsset::convertStringToDate(std::string("2015-03-04T10:11:12.123+0000"));
    ASSERT_TRUE(withMilliseconds);
    // The fraction must survive the parse: flooring gives the whole second, and the difference is
    // exactly the .123 of the text.
    EXPECT_EQ(floor<seconds>(*withMilliseconds), expected);
    EXPECT_EQ(*withMilliseconds - expected, milliseconds(123));
    EXPECT_EQ(VoruzaAsset::convertStringToDate(std::string("2015-03-04T10:11:12Z")), expected);
    // The offset is taken off: 11:11:12 at +0100 is 10:11:12 UTC, the same instant as above.
    EXPECT_EQ(VoruzaAsset::convertStringToDate(std::string("2015-03-04T11:11:12.000+0100")), expected);
    // The last two are dates the system clock cannot hold.
    for (const char* refused :
         {"2015-03-04", "", "10:11:12", "04.03.2015 10:11", "0015-03-04T10:11:12Z", "9999-03-04T10:11:12.000+0000"})
        EXPECT_FALSE(VoruzaAsset::convertStringToDate(std::string(refused))) << refused;
    // A number is not taken for a date, even when it is the very count of seconds expected above.
    EXPECT_FALSE(VoruzaAsset::convertStringToDate(ns::Value(1425463872)));
    EXPECT_FALSE(VoruzaAsset::convertStringToDate(std::optional<std::string>()));
}

TEST(AssetRecord, DatesParseTheSameFromManyThreadsAtOnce)
{
    const auto expected = system_clock::time_point(seconds(1425463872));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread alternates the two forms, and neighbouring threads hold opposite
                // ones for the same i: at i = 0 thread 0 reads the milliseconds form and thread 1
                // the Z form.
                const auto date = VoruzaAsset::convertStringToDate(
                    std::string((i + t) % 2 ? "2015-03-04T10:11:12Z" : "2015-03-04T10:11:12.000+0000"));
                // An empty result is unequal too, so a refused parse counts as wrong.
                if (date != expected)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(AssetRecord, NamesStorageRefusesAreReportedAtOnceAndOthersComeBackEscaped)
{
    for (const char* refused :
         {"a/b", "tab\there", "say \"hi\"", "ends.", "ends ", "c:d", "q?", "x|y", "back\\slash"}) {
        ns::ErrorPtr error;
        int calls = 0;
        const auto escaped = VoruzaAsset::validateAssetName(refused, [&](const ns::ErrorPtr& e) {
            error = e;
            ++calls;
        });
        EXPECT_FALSE(escaped) << refused;
        // Nothing here waits or turns a run loop, so a count of one means the block ran before
        // validateAssetName returned. Without a call error would still be null, and the lines
        // below dereference it.
        ASSERT_EQ(calls, 1) << refused;
        EXPECT_EQ(error->domain(), "VoruzaAssetErrorDomain");
        EXPECT_EQ(error->code(), 8);
        EXPECT_EQ(error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr(),
                  "Illegal characters in name");
    }
    struct Case {
        const char* name;
        const char* escaped;
    };
    // Accented letters stay as their UTF-8 bytes, while spaces, parentheses and the percent sign
    // are escaped. The first result ends in %20 followed by the digit 2 of the name.
    for (const Case& c : {Case{"Résumé 2", "R\xC3\xA9sum\xC3\xA9%202"}, Case{"a-b_c.d~e", "a-b_c.d~e"},
                          Case{"photo (2).png", "photo%20%282%29.png"}, Case{"50%", "50%25"}})
        EXPECT_EQ(VoruzaAsset::validateAssetName(c.name, nullptr), std::optional<std::string>(c.escaped)) << c.name;
}

TEST(AssetRecord, RecordsAreEqualByStorageIdAcrossClassesAndHashAlike)
{
    auto file = std::make_shared<VoruzaAssetFile>();
    auto folder = std::make_shared<VoruzaAssetFolder>();
    file->setGUID(std::string("id-1"));
    folder->setGUID(std::string("id-1"));
    EXPECT_TRUE(file->isEqualToAsset(*folder));
    EXPECT_TRUE(file->isEqual(folder.get()));
    // Records that compare equal must hash alike, or an unordered set could keep both.
    EXPECT_EQ(file->hash(), folder->hash());
    EXPECT_FALSE(file->isEqual(nullptr));

    // Without a storage id a record equals only itself: neither its own copy nor another blank
    // record matches it.
    auto bare = std::make_shared<VoruzaAssetFile>();
    auto bareCopy = bare->copy();
    EXPECT_TRUE(bare->isEqual(bare.get()));
    EXPECT_FALSE(bare->isEqual(bareCopy.get()));
    EXPECT_FALSE(bare->isEqualToAsset(*std::make_shared<VoruzaAssetFile>()));

    std::unordered_set<std::shared_ptr<VoruzaAsset>, VoruzaAssetHash, VoruzaAssetEqual> set{file, folder, bare,
                                                                                            bareCopy};
    // Four go in and three stay: file and folder share id-1, while bare and its copy count apart.
    EXPECT_EQ(set.size(), 3u);
}

TEST(AssetRecord, ACopyKeepsTheNineFieldsAndDescribesItselfOnlyWhenAsked)
{
    auto file = std::make_shared<VoruzaAssetFile>();
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(std::string("cloud-9"));
    file->setName("photo.png");
    file->setGUID(std::string("g"));
    file->setHref(std::string("files/photo.png"));
    file->setParentHref(std::string("files/"));
    file->setEtag(std::string("e1"));
    file->setCreationDate(system_clock::time_point(seconds(100)));
    file->setModificationDate(system_clock::time_point(seconds(200)));
    file->setCloud(cloud);
    file->setMd5Hash(std::string("md5"));
    file->setFileSize(42);
    (void)file->description();

    auto copy = std::dynamic_pointer_cast<VoruzaAssetFile>(file->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "photo.png");
    EXPECT_EQ(copy->GUID(), file->GUID());
    EXPECT_EQ(copy->href(), file->href());
    EXPECT_EQ(copy->parentHref(), file->parentHref());
    EXPECT_EQ(copy->etag(), file->etag());
    EXPECT_EQ(copy->type(), file->type());
    EXPECT_EQ(copy->creationDate(), file->creationDate());
    EXPECT_EQ(copy->modificationDate(), file->modificationDate());
    ASSERT_TRUE(copy->cloud());
    // The cloud is copied along with the record: a different object that still compares equal.
    EXPECT_NE(copy->cloud(), cloud);
    EXPECT_TRUE(copy->cloud()->isEqual(*cloud));
    EXPECT_EQ(copy->md5Hash(), file->md5Hash());
    EXPECT_EQ(copy->fileSize(), 42);
    // The original was described before it was copied, so this shows that its stored description
    // does not travel with the copy.
    EXPECT_FALSE(copy->objectDescription());
}

TEST(AssetRecord, AnEmptyRecordDescribesEveryBaseFieldAsUnknown)
{
    auto folder = std::make_shared<VoruzaAssetFolder>();
    folder->setCloud(nullptr);
    (void)folder->description();
    // The entries are there because description() was called first; the copy test above sees none
    // on a record not yet described.
    const auto& entries = folder->objectDescription();
    ASSERT_TRUE(entries);
    for (const char* key : {"guid", "parent-href", "href", "etag", "name", "type", "created", "modified", "cloud"})
        EXPECT_EQ(entries->objectForKey(key).stringOr(), "unknown") << key;
    EXPECT_EQ(entries->objectForKey("shared").stringOr(), "NO");
}

TEST(AssetAsyncRequest, WithoutARequestItsOperationsDoNothing)
{
    VoruzaAssetAsyncRequest handle;
    EXPECT_EQ(handle.priority(), 0);
    // The value is dropped, not kept for a later request: the priority reads 0 afterwards, not 4.
    handle.setPriority(4);
    handle.cancel();
    EXPECT_EQ(handle.priority(), 0);
}

} // namespace
