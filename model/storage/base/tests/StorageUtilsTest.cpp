/*
 * Tests the storage helpers for checksums, UUIDs, JSON, memory use, atomic moves, read-only flags
 * and deep copies, taking expected values from outside where it can: openssl, md5sum and the
 * kernel's process status. Asynchronous checksums report into an Answers object, whose handler
 * stores each result under an index while the test thread blocks in waitFor until enough indices
 * are filled. GatedStream and FailingStream stand in for real input, so that the test decides when
 * a read may go on and when it breaks.
 */
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Stream.h"

#include "model/network/testing/KitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include <sys/stat.h>

namespace storage_utils_test {

using Utils = VoruzaStorageUtils;

namespace {

// The same seed gives the same bytes on each call, because the standard fixes the output sequence
// of std::mt19937. Tests rely on that to build expected content a second time instead of keeping
// the first copy.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(random());
    return s;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Collects the answers of asynchronous checksums.
struct Answers {
    struct Answer {
        std::optional<std::string> checksum;
        std::int64_t numBytes;
        ns::ErrorPtr error;
    };
    // The returned completion captures this object by pointer, so the Answers must outlive the
    // checksums it was handed to. An index used twice overwrites the earlier answer.
    Utils::MD5Completion handler(std::size_t index)
    {
        return [this, index](std::optional<std::string> checksum, std::int64_t numBytes, ns::ErrorPtr error) {
            // notify_all runs with the mutex still held, so the waiting test can't leave waitFor
            // and destroy the condition variable while it is being notified.
            std::lock_guard lock(mutex);
            answers[index] = Answer{std::move(checksum), numBytes, std::move(error)};
            cv.notify_all();
        };
    }
    // Waits for `count` answers; the bound only keeps a broken queue from hanging the suite.
    bool waitFor(std::size_t count)
    {
        // Counts distinct indices, not calls, since the answers sit in a map. False means that the
        // time ran out first.
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return answers.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::size_t, Answer> answers;
};

// Counts how many checksums read at once; every reader waits at the gate until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    int active = 0;
    // Highest value `active` has reached. It is raised in the same locked step as the increment,
    // so a short overlap can't be missed.
    int most = 0;
    bool open = false;
};

// Yields a single byte 'x', but only after the gate has opened. It counts itself in on open() and
// out on close(), so the count is right only if the reader pairs the two calls. The gate is shared
// by the streams of a test, while sent_ belongs to one stream.
class GatedStream : public ns::InputStream {
public:
    explicit GatedStream(Gate& gate) : gate_(gate) {}
    void open() override
    {
        setStatus(ns::StreamStatus::Open);
        std::lock_guard lock(gate_.mutex);
        gate_.most = std::max(gate_.most, ++gate_.active);
        gate_.cv.notify_all();
    }
    long read(std::uint8_t* buffer, std::size_t) override
    {
        std::unique_lock lock(gate_.mutex);
        gate_.cv.wait(lock, [&] { return gate_.open; });
        if (sent_)
            return 0;
        sent_ = true;
        buffer[0] = 'x';
        return 1;
    }
    void close() override
    {
        setStatus(ns::StreamStatus::Closed);
        std::lock_guard lock(gate_.mutex);
        --gate_.active;
    }

private:
    Gate& gate_;
    bool sent_ = false;
};

// Yields `good` bytes, then fails.
class FailingStream : public ns::InputStream {
public:
    explicit FailingStream(std::size_t good) : left_(good) {}
    void open() override { setStatus(ns::StreamStatus::Open); }
    void close() override {}
    // Serves pieces no longer than the caller's buffer, then reports the failure as -1 with the
    // error set on the stream; a 0 would read as a normal end. For 100000 bytes and a buffer of
    // 65536 the calls return 65536, 34464 and -1.
    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        if (left_ == 0) {
            setError(ns::Error::posix(EIO));
            return -1;
        }
        std::size_t n = std::min(left_, maxLength);
        std::fill(buffer, buffer + n, std::uint8_t(7));
        left_ -= n;
        return long(n);
    }

private:
    std::size_t left_;
};

} // namespace

TEST(StorageUtilsTest, FileChecksumsMatchOpenSSLWithTheirByteCounts)
{
    kittest::TempDir dir;
    // Covers the empty file, exactly 64 KiB, one byte more, and several blocks with a partial last
    // one: 300001 is 4 * 65536 + 37857.
    const std::size_t sizes[] = {0, 65536, 65537, 300001};
    Answers answers;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        files.push_back(dir.write("f" + std::to_string(i), randomBytes(sizes[i], unsigned(i))));
        Utils::MD5HashOfFile(files.back(), answers.handler(i));
    }
    ASSERT_TRUE(answers.waitFor(std::size(sizes)));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        int status = 0;
        // The digest is 16 raw bytes, which base64 turns into 24 characters including the ==
        // padding; hence the length check below.
        std::string expected = trimmed(kittest::run("openssl dgst -md5 -binary '" + files[i] + "' | base64", &status));
        ASSERT_EQ(status, 0);
        const auto& answer = answers.answers[i];
        EXPECT_EQ(answer.checksum, expected) << sizes[i];
        EXPECT_EQ(answer.checksum->size(), 24u);
        EXPECT_EQ(answer.numBytes, std::int64_t(sizes[i]));
        EXPECT_EQ(answer.error, nullptr);
    }
    EXPECT_EQ(answers.answers[0].checksum, "1B2M2Y8AsgTpgAmY7PhCfg==") << "the digest of no bytes";

    // Bytes in memory take the same road; a missing file fails with its error.
    Answers more;
    // Same size and seed as the file with index 2, so both digests must agree.
    Utils::MD5HashOfData(ns::Data::fromString(randomBytes(65537, 2)), more.handler(0));
    Utils::MD5HashOfFile(dir / "missing", more.handler(1));
    ASSERT_TRUE(more.waitFor(2));
    EXPECT_EQ(more.answers[0].checksum, answers.answers[2].checksum);
    EXPECT_EQ(more.answers[0].numBytes, 65537);
    EXPECT_FALSE(more.answers[1].checksum);
    ASSERT_NE(more.answers[1].error, nullptr);
    EXPECT_EQ(more.answers[1].error->code(), ENOENT);
    EXPECT_EQ(more.answers[1].numBytes, 0);
}

TEST(StorageUtilsTest, StringChecksumsMatchMd5sum)
{
    kittest::TempDir dir;
    std::string text;
    // One repeat is 14 bytes in UTF-8 (6 + 2 + 1 + 4 + 1), so the text comes to 420000 bytes.
    // Characters of several bytes fall across 64 KiB boundaries this way: 327680 lies 10 bytes
    // into a repeat, within the four-byte symbol at bytes 9 to 12.
    for (int i = 0; i < 30000; ++i)
        text += "Stift \u00e4 \U0001F58C ";
    ASSERT_GT(text.size(), 65536u * 4);
    for (const std::string& s : {std::string(), std::string("abc"), text}) {
        std::string file = dir.write("s", s);
        std::string expected = kittest::run("md5sum '" + file + "'").substr(0, 32);
        EXPECT_EQ(Utils::MD5HashOfString(s, true), expected) << s.size();
    }
    // The flag chooses the notation: true gives 32 lowercase hexadecimal digits, false the base64
    // form of the same 16 bytes.
    EXPECT_EQ(Utils::MD5HashOfString("", false), "1B2M2Y8AsgTpgAmY7PhCfg==");
    EXPECT_EQ(Utils::MD5HashOfString("abc", true), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(StorageUtilsTest, NoMoreThanFourChecksumsReadAtOnce)
{
    Gate gate;
    Answers answers;
    for (std::size_t i = 0; i < 10; ++i)
        Utils::MD5HashFromStream(std::make_shared<GatedStream>(gate), answers.handler(i));
    {
        std::unique_lock lock(gate.mutex);
        // No reader can finish while the gate is shut, so the first ones to open pile up here. A
        // limit below four would never reach the count and would time out.
        ASSERT_TRUE(gate.cv.wait_for(lock, std::chrono::seconds(60), [&] { return gate.active == 4; }));
        gate.open = true;
        gate.cv.notify_all();
    }
    ASSERT_TRUE(answers.waitFor(10));
    EXPECT_EQ(gate.most, 4);
    for (const auto& [index, answer] : answers.answers) {
        EXPECT_EQ(answer.numBytes, 1);
        EXPECT_EQ(answer.checksum, Utils::MD5HashOfString("x", false));
    }
}

TEST(StorageUtilsTest, StreamFailingHalfWayGivesItsErrorAndTheBytesRead)
{
    // Starts at -1, which is no valid count, so the later check shows that the call wrote it.
    std::int64_t numBytes = -1;
    ns::ErrorPtr error;
    EXPECT_FALSE(Utils::MD5HashFromStream(std::make_shared<FailingStream>(100000), &numBytes, &error));
    EXPECT_EQ(numBytes, 100000);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::kPOSIXErrorDomain);
    EXPECT_EQ(error->code(), EIO);

    numBytes = -1;
    auto empty = Utils::MD5HashFromStream(ns::InputStream::inputStreamWithData(ns::Data()), &numBytes, nullptr);
    EXPECT_EQ(empty, "1B2M2Y8AsgTpgAmY7PhCfg==");
    EXPECT_EQ(numBytes, 0);
}

TEST(StorageUtilsTest, UuidsJsonAndMemory)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = Utils::generateUuid();
        ASSERT_EQ(uuid.size(), 36u);
        // 36 characters are 32 uppercase hexadecimal digits and four dashes, grouped 8-4-4-4-12.
        for (std::size_t at : {8, 13, 18, 23})
            EXPECT_EQ(uuid[at], '-');
        for (char c : uuid)
            EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);

    ns::ErrorPtr error;
    EXPECT_FALSE(Utils::JSONObjectWithData(std::nullopt, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(error->code(), 11);
    EXPECT_TRUE(error->userInfo()->empty());
    EXPECT_FALSE(Utils::JSONObjectWithData(std::nullopt, nullptr));
    auto array = Utils::JSONObjectWithData(ns::Data::fromString("[1]"), &error);
    ASSERT_TRUE(array && array->isArray());
    EXPECT_EQ(*array->array(), *ns::Array::create({1}));
    EXPECT_EQ(Utils::JSONObjectWithData(ns::Data::fromString("\"s\""), nullptr), ns::Value("s"));
    // Cleared so that the error of the nullopt call above can't pass for the one expected from the
    // first bad input.
    error = nullptr;
    for (const char* bad : {"", "{", "[1,]", "\"\xff\""}) {
        EXPECT_FALSE(Utils::JSONObjectWithData(ns::Data::fromString(bad), &error)) << bad;
        EXPECT_NE(error, nullptr) << bad;
    }

    // Within reason of what the kernel reports for this process.
    std::ifstream status("/proc/self/status");
    std::uint64_t residentKiB = 0;
    // The kernel gives VmRSS in kB after the label; stoull skips the blanks and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            residentKiB = std::stoull(line.substr(6));
    std::uint64_t usage = Utils::currentMemoryUsage();
    ASSERT_NE(usage, ~std::uint64_t(0));
    // The two figures are taken at different moments, so half to double is accepted: 20000 KiB
    // resident allows anything between 10240000 and 40960000 bytes.
    EXPECT_GT(usage, residentKiB * 1024 / 2);
    EXPECT_LT(usage, residentKiB * 1024 * 2);
}

TEST(StorageFileUtilsTest, MovesAtomicallyOntoFilesAndIntoNewFolders)
{
    kittest::TempDir dir;
    auto fm = ns::FileManager::defaultManager();
    std::string target = dir.write("target", "old");
    std::string source = dir.write("source", "new");
    ns::ErrorPtr error;
    ASSERT_TRUE(VoruzaStorageFileUtils::moveFileAtomicallyFrom(source, target, &error));
    EXPECT_EQ(fm->contentsAtPath(target)->toString(), "new");
    EXPECT_FALSE(fm->fileExistsAtPath(source));

    source = dir.write("source", "deep");
    ASSERT_TRUE(VoruzaStorageFileUtils::moveFileAtomicallyFrom(source, dir / "a/b/c/file", &error));
    EXPECT_EQ(fm->contentsAtPath(dir / "a/b/c/file")->toString(), "deep");

    EXPECT_FALSE(VoruzaStorageFileUtils::moveFileAtomicallyFrom(dir / "missing", dir / "elsewhere", &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::kCocoaErrorDomain);

    // Downloads land in the temporary folder and their targets live elsewhere.
    std::string shm = "/dev/shm/kittest-XXXXXX";
    struct stat a, b;
    // A rename can't cross file systems, so this part needs a target on another device than the
    // temporary folder and is skipped where /dev/shm doesn't offer one. mkdtemp replaces the X
    // characters in place, and a and b are compared only after both stat calls succeeded.
    if (::mkdtemp(shm.data()) && ::stat(shm.c_str(), &a) == 0 && ::stat(dir.path().c_str(), &b) == 0 &&
        a.st_dev != b.st_dev) {
        std::string download = dir.write("download", randomBytes(100000, 9));
        std::string existing = shm + "/component";
        ASSERT_TRUE(fm->writeString("old", existing));
        EXPECT_TRUE(VoruzaStorageFileUtils::moveFileAtomicallyFrom(download, existing, &error));
        EXPECT_EQ(fm->contentsAtPath(existing)->toString(), randomBytes(100000, 9));
        std::string fresh = dir.write("fresh", "fresh");
        EXPECT_TRUE(VoruzaStorageFileUtils::moveFileAtomicallyFrom(fresh, shm + "/new/folder/file", &error));
        EXPECT_EQ(fm->contentsAtPath(shm + "/new/folder/file")->toString(), "fresh");
        EXPECT_FALSE(fm->fileExistsAtPath(download));
        EXPECT_FALSE(fm->fileExistsAtPath(fresh));
    }
    // Remaining X characters mean that no folder was made. The check sits outside the block above
    // so that the folder also goes when the devices turned out to be the same.
    if (shm.find("XXXXXX") == std::string::npos)
        (void)fm->removeItemAtPath(shm);
}

TEST(StorageFileUtilsTest, ReadOnlyFlagsTouchAndTheRecursiveClear)
{
    kittest::TempDir dir;
    auto fm = ns::FileManager::defaultManager();
    auto immutable = [&](const std::string& path) { return fm->attributesOfItemAtPath(path)->immutable; };

    std::string file = dir.write("top/one/two/three/file", "x");
    std::string shallow = dir.write("top/shallow", "y");
    std::string outside = dir.write("outside", "z");
    // The link leads out of the folder to a file that is made read-only too, which shows whether
    // the clearing follows it.
    ASSERT_EQ(::symlink(outside.c_str(), (dir / "top/link").c_str()), 0);
    ns::ErrorPtr error;
    ASSERT_TRUE(VoruzaStorageFileUtils::setReadOnly(file, &error));
    ASSERT_TRUE(VoruzaStorageFileUtils::setReadOnly(shallow, &error));
    ASSERT_TRUE(VoruzaStorageFileUtils::setReadOnly(outside, &error));
    ASSERT_TRUE(VoruzaStorageFileUtils::setReadOnly(dir / "top", &error));
    EXPECT_TRUE(immutable(file));

    ASSERT_TRUE(VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(dir / "top", &error));
    EXPECT_FALSE(immutable(file));
    EXPECT_FALSE(immutable(shallow));
    EXPECT_TRUE(immutable(dir / "top")) << "the folder itself is left alone";
    EXPECT_TRUE(immutable(outside)) << "links are not followed";

    // A plain file or a missing path gives true here, whereas clearReadOnly on a missing path
    // fails.
    EXPECT_TRUE(VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(file, &error));
    EXPECT_TRUE(VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(dir / "missing", &error));
    ASSERT_TRUE(VoruzaStorageFileUtils::clearReadOnly(outside, &error));
    EXPECT_FALSE(immutable(outside));
    EXPECT_FALSE(VoruzaStorageFileUtils::clearReadOnly(dir / "missing", &error));

    // Sets the date far back, to 1000 seconds after the start of 1970, so that only touch can
    // bring it within the last minute.
    ASSERT_TRUE(fm->setModificationDate(shallow, ns::Date::dateWithTimeIntervalSince1970(1000)));
    ASSERT_TRUE(VoruzaStorageFileUtils::touch(shallow, &error));
    EXPECT_GT(fm->attributesOfItemAtPath(shallow)->modificationDate.timeIntervalSince1970(),
              ns::Date::now().timeIntervalSince1970() - 60);
    EXPECT_FALSE(VoruzaStorageFileUtils::touch(dir / "missing", &error));
}

TEST(StorageCopyUtilsTest, DeepCopiesChangeApart)
{
    // `inner` is part of both source structures, so a copy that duplicated just the outer level
    // would change it too at the nested write below.
    auto inner = ns::Dictionary::create({{"k", "v"}});
    auto source = ns::Dictionary::create({{"list", ns::Array::create({inner})}, {"name", "n"}});
    auto copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(source);
    EXPECT_EQ(*copy, *source);
    copy->objectForKey("list").array()->objectAtIndex(0).dictionary()->setObject("changed", "k");
    EXPECT_EQ(inner->objectForKey("k"), ns::Value("v"));
    EXPECT_EQ(copy->objectForKey("name"), ns::Value("n"));

    auto array = ns::Array::create({ns::Array::create({1}), inner});
    auto arrayCopy = VoruzaStorageCopyUtils::deepMutableCopyOfArray(array);
    arrayCopy->objectAtIndex(0).array()->addObject(2);
    EXPECT_EQ(array->objectAtIndex(0).array()->count(), 1u);
    EXPECT_EQ(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(nullptr), nullptr);
    EXPECT_EQ(VoruzaStorageCopyUtils::deepMutableCopyOfArray(nullptr), nullptr);
}

} // namespace storage_utils_test
