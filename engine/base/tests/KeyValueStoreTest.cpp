/*
 * Checks the image stores through the calls they share: put, get, erase and a walk over the keys.
 * The memory store is tested first and then backs the renaming store, while the file store works
 * inside a temporary directory that the tests inspect directly. Small images of known bytes go in
 * and come back by key, compared by pointer where the same object must return and by content where
 * it was read from a file. The file tests also pin when the directory appears, when it is removed,
 * and which keys are refused before any file is touched.
 */
#include "engine/base/streams/DataProvider.h"
#include "engine/base/files/FileSystem.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/base/images/TiledImageDataProvider.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

using base::ImageDataProvider;
using base::KeyValueStore;
using base::testing::TemporaryDirectory;

// Stops after a given number of keys and remembers them in order.
class CountingVisitor : public KeyValueStore::KeyVisitor {
public:
    explicit CountingVisitor(size_t limit) : limit_(limit) {}
    bool operator()(const std::string& key) const override
    {
        // The key is recorded before the limit is compared, so a limit of 1 records one key and
        // then returns false to end the walk.
        seen.push_back(key);
        return seen.size() < limit_;
    }
    // Mutable because the call operator is const, yet has to record what it was given.
    mutable std::vector<std::string> seen;

private:
    size_t limit_;
};

// Four by three pixels of three bytes, in rows of 12 bytes. The vector must hold at least 36
// bytes, since only its address is passed.
std::shared_ptr<ImageDataProvider> rgbImage(std::vector<unsigned char>& pixels)
{
    return ImageDataProvider::create(4, 3, 3, 3, 12, 8, false, pixels.data());
}

std::set<std::string> allKeys(const KeyValueStore& store)
{
    std::set<std::string> keys;
    store.keys(KeyValueStore::KeySetVisitor(&keys));
    return keys;
}

TEST(MemoryKeyValueStore, KeepsRetainedImagesInKeyOrder)
{
    base::MemoryKeyValueStore store;
    std::vector<unsigned char> pixels(36, 5), copy = pixels;
    auto image = rgbImage(pixels);
    store.put("b", image);
    store.put("a", rgbImage(pixels));
    store.put("c", image);
    // Compares pointers: the store hands back the very object it was given, not an equal copy.
    EXPECT_EQ(store.get("b"), image);
    EXPECT_EQ(store.get("zz"), nullptr);
    // The size stays 36, so this overwrites in place the memory the image was created from. The
    // stored image must still show the fives kept in copy.
    pixels.assign(36, 0);
    EXPECT_TRUE(base::equal(store.get("a"), ImageDataProvider::create(4, 3, 3, 3, 12, 8, false, copy.data())));

    CountingVisitor once(1);
    store.keys(once);
    EXPECT_EQ(once.seen, std::vector<std::string>{"a"});
    CountingVisitor all(100);
    store.keys(all);
    EXPECT_EQ(all.seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(store.erase("a"));
    EXPECT_FALSE(store.erase("a"));
}

TEST(MappedKeyValueStore, RenamesKeysOfItsBackingStore)
{
    auto backing = std::make_shared<base::MemoryKeyValueStore>();
    base::MappedKeyValueStore store(backing);
    std::vector<unsigned char> pixels(36, 5);
    auto image = rgbImage(pixels);
    // Without a mapping for the key, get answers null, while put below throws.
    EXPECT_EQ(store.get("a"), nullptr);
    try {
        store.put("a", image);
        // FAIL returns from the test, so this line is reached only if put did not throw.
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "MappedKeyValueStore::put()");
    }
    store.insert("a", "b.zimg");
    store.insert("c", "d.tiff");
    store.put("a", image);
    // The image lies in the backing store under the mapped name alone; "d.tiff" is absent because
    // a mapping by itself stores nothing.
    EXPECT_EQ(allKeys(*backing), std::set<std::string>{"b.zimg"});
    EXPECT_EQ(store.get("a"), image);
    // The renaming store lists its mappings, so "c" appears although no image was put under it.
    EXPECT_EQ(allKeys(store), (std::set<std::string>{"a", "c"}));
    // Erase takes the backing store's own key: "a" finds nothing there, "b.zimg" removes the
    // image.
    EXPECT_FALSE(store.erase("a"));
    EXPECT_TRUE(store.erase("b.zimg"));
}

TEST(FileSystemKeyValueStore, StoresFilesByKeyInItsDirectory)
{
    TemporaryDirectory dir;
    std::string root = dir.file("layers");
    auto store = base::FileSystemKeyValueStore::create(root);
    EXPECT_EQ(store->root(), root);
    EXPECT_EQ(allKeys(*store), std::set<std::string>{});
    EXPECT_EQ(store->get("layer0.zimg"), nullptr);
    // Creating the store, listing it and asking for a key leave the disk alone; the directory
    // first appears with a put.
    EXPECT_FALSE(base::fs::exists(root));

    std::vector<unsigned char> pixels(36);
    // The values run from 0 to 245 without wrapping, so all 36 bytes differ and a misplaced pixel
    // or tile shows in the comparison.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    auto image = rgbImage(pixels);
    // Tiles of two by two do not divide three rows evenly, so the last row of tiles is only partly
    // filled.
    store->put("layer0.zimg", base::TiledImageDataProviderAdapter::adapt(image, 2, 2));
    store->put("layer1.tiff", image);
    EXPECT_EQ(allKeys(*store), (std::set<std::string>{"layer0.zimg", "layer1.tiff"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<base::TiledImageDataProvider>(store->get("layer0.zimg")));
    EXPECT_TRUE(base::equal(store->get("layer0.zimg"), image));
    EXPECT_TRUE(base::equal(store->get("layer1.tiff"), image));
    // The same untiled image that was accepted as .tiff is refused as .zimg, which needs a tiled
    // one.
    EXPECT_THROW(store->put("layer2.zimg", image), std::logic_error);

    EXPECT_TRUE(store->erase("layer1.tiff"));
    EXPECT_FALSE(store->erase("layer1.tiff"));
    // Destroying an ordinary store must leave its files in place, unlike a temporary one.
    store.reset();
    EXPECT_TRUE(base::fs::exists(root + "/layer0.zimg"));
}

TEST(FileSystemKeyValueStore, TemporaryStoresRemoveTheirDirectory)
{
    TemporaryDirectory dir;
    std::string root = dir.file("scratch");
    auto store = base::FileSystemKeyValueStore::createTemporary(root);
    std::vector<unsigned char> pixels(36, 9);
    store->put("a.tiff", rgbImage(pixels));
    EXPECT_TRUE(base::fs::exists(root + "/a.tiff"));
    store.reset();
    EXPECT_FALSE(base::fs::exists(root));
}

TEST(FileSystemKeyValueStore, KeysThatLeaveTheDirectoryAreRefused)
{
    TemporaryDirectory dir;
    std::string root = dir.file("store");
    ASSERT_TRUE(base::fs::create_directory(root));
    base::testing::writeFile(dir.file("outside.tiff"), "not the store's");
    // The folder exists, so "sub/x.tiff" is refused for its form and not because its parent is
    // absent.
    ASSERT_TRUE(base::fs::create_directory(root + "/sub"));
    auto store = base::FileSystemKeyValueStore::create(root);
    std::vector<unsigned char> pixels(36, 9);
    auto image = rgbImage(pixels);
    // The length 3 keeps the null byte inside the last key; built from the literal alone, the
    // string would end after "a".
    for (std::string key : std::vector<std::string>{"../outside.tiff", "..", ".", "", "sub/x.tiff", "/tmp/x.tiff",
                                                    std::string("a\0b", 3)}) {
        EXPECT_THROW(store->erase(key), std::invalid_argument) << key;
        EXPECT_THROW(store->get(key), std::invalid_argument) << key;
        EXPECT_THROW(store->put(key, image), std::invalid_argument) << key;
    }
    EXPECT_EQ(base::testing::readFile(dir.file("outside.tiff")), "not the store's");
    EXPECT_TRUE(base::fs::exists(root + "/sub"));
    EXPECT_TRUE(base::fs::exists(root));
}

} // namespace
