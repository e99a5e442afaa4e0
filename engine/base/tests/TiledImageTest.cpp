/*
 * Checks tiled images in memory and as zip archives. The usual path wraps a flat raster through
 * adapt, marks some tiles absent, saves it, and reads the result back through
 * ImageDataProvider::create and through outside tools, so a mistake shared by writer and reader
 * would still show. The failure tests mostly build archives by hand with writeArchive and check
 * which step reports the damage: reading the index, locking a tile, assembling the raster or
 * saving.
 */
#include "engine/base/streams/DataProvider.h"
#include "engine/base/Fault.h"
#include "engine/base/files/FileSystem.h"
#include "engine/base/images/TiledImageDataProvider.h"
#include "engine/base/images/ZipArchiveImageDataProvider.h"
#include "engine/base/zip/ZipArchiver.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace tiled_image_test {

namespace {

using base::ImageDataProvider;
using base::TiledImageDataProvider;
using base::TiledImageDataProviderAdapter;
using base::testing::TemporaryDirectory;

std::vector<unsigned char> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random() | 1); // never zero, so absent tiles show
    return bytes;
}

// Asks for the image's whole raster and copies it, row padding included. Data that is not random
// access yields a marker string instead of a failure, which the absent-tile check relies on.
std::string bytesOf(const ImageDataProvider& image)
{
    auto data = std::dynamic_pointer_cast<base::RandomAccessDataProvider>(image.data());
    if (!data)
        return "<not random access>";
    return std::string(static_cast<const char*>(data->data()), data->size());
}

// Writes the entries in the order given, so a test can leave out the index, promise a tile that is
// not there or store one short. The compress flag applies to all entries alike.
void writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                  bool compress = true)
{
    base::ZipArchiver archiver;
    archiver.open(path);
    for (const auto& [name, contents] : entries) {
        archiver.openFile(name, compress);
        const auto* p = reinterpret_cast<const unsigned char*>(contents.data());
        archiver.write(p, p + contents.size());
        archiver.closeFile();
    }
    archiver.close();
}

// Rebuilds the raster from the archive's entries with python's zipfile, as an outside reader would.
const char kRebuild[] = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
assert names[0] == 'mimetype' and names[-1] == 'index', names
assert z.read('mimetype') == b'application/vnd.voruza.pelloc+zimg'
lines = z.read('index').decode().split('\n')
assert lines[0] == '1' and len(lines) == 5, lines
xs, ys, zs = map(int, lines[1].split()); xstep, ystep, bpc = map(int, lines[2].split())
tw, th = map(int, lines[3].split()); m = lines[4]
I, J = -(-xs // tw), -(-ys // th)
assert len(m) == I * J
raster = bytearray(ystep * ys)
order = []
for i in range(I):
    for j in range(J):
        name = '%d,%d' % (i, j)
        if m[i + j * I] != 'X':
            assert name not in names
            continue
        order.append(name)
        data = z.read(name)
        w, h = min(tw, xs - i * tw), min(th, ys - j * th)
        assert len(data) == w * h * xstep, name
        for r in range(h):
            o = (j * th + r) * ystep + i * tw * xstep
            raster[o:o + w * xstep] = data[r * w * xstep:(r + 1) * w * xstep]
assert names[1:-1] == order, names
open(sys.argv[2], 'wb').write(raster)
)";

// Returns the code of the base::Fault that f throws, or -1 when f returns normally. Other
// exception types pass through and fail the calling test.
int faultCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const base::Fault& fault) {
        return fault.code();
    }
    return -1;
}

TEST(TiledImage, GridGeometryIterationAndAbsentTiles)
{
    std::vector<unsigned char> pixels(1000 * 700 * 4, 0xab);
    auto tiled = TiledImageDataProviderAdapter::adapt(
        ImageDataProvider::create(1000, 700, 4, 4, 4000, 8, false, pixels.data()), 256, 256);
    // 1000 x 700 pixels in 256 x 256 tiles give 4 columns and 3 rows; the last tile keeps 1000 -
    // 768 = 232 by 700 - 512 = 188 pixels.
    EXPECT_EQ(tiled->isize(), 4u);
    EXPECT_EQ(tiled->jsize(), 3u);
    EXPECT_EQ(TiledImageDataProviderAdapter::adapt(tiled, 16, 16), tiled);
    EXPECT_EQ(TiledImageDataProviderAdapter::adapt(nullptr, 16, 16), nullptr);
    {
        TiledImageDataProvider::Tile tile(tiled.get(), 3, 2);
        EXPECT_EQ((*tile)->xsize(), 232u);
        EXPECT_EQ((*tile)->ysize(), 188u);
    }

    // The column index runs fastest, so position 1 is {1, 0} and the second row starts at position
    // 4, after four columns.
    std::vector<TiledImageDataProvider::Position> visited;
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
        visited.push_back(*it);
    ASSERT_EQ(visited.size(), 12u);
    EXPECT_EQ(visited[1], (TiledImageDataProvider::Position{1, 0}));
    EXPECT_EQ(visited[4], (TiledImageDataProvider::Position{0, 1}));

    auto adapter = std::static_pointer_cast<TiledImageDataProviderAdapter>(tiled);
    adapter->setTileExists(3, 2, false);
    EXPECT_FALSE(adapter->tileExists(3, 2));
    // Column 4 lies past the grid of 0 to 3: tileExists answers false there, while lockTile
    // further down throws.
    EXPECT_FALSE(adapter->tileExists(4, 0));
    TiledImageDataProvider::Tile absent(tiled.get(), 3, 2);
    // An absent tile still has geometry, with rows packed to its own width: 232 * 4 = 928 bytes
    // instead of the source's 4000.
    EXPECT_EQ((*absent)->ystep(), 232u * 4);
    EXPECT_EQ(bytesOf(**absent), "<not random access>");
    EXPECT_THROW(tiled->lockTile(4, 0), std::out_of_range);
}

TEST(TiledZipImage, SavedArchivesPassPeersAndReadBackTheSamePixels)
{
    TemporaryDirectory dir;
    // 19 x 5 tiles of 16 x 12 with narrower last ones; rows carry 7 bytes of padding.
    const std::uint64_t w = 300, h = 50, xstep = 4, stride = w * xstep + 7;
    auto pixels = randomBytes(stride * h, 11);
    auto tiled = TiledImageDataProviderAdapter::adapt(
        ImageDataProvider::create(w, h, 4, xstep, stride, 8, false, pixels.data()), 16, 12);
    auto adapter = std::static_pointer_cast<TiledImageDataProviderAdapter>(tiled);
    adapter->setTileExists(0, 0, false);
    adapter->setTileExists(10, 2, false);
    adapter->setTileExists(18, 4, false);

    // Absent tiles and the 7 padding bytes of each row stay zero here, although the source holds
    // non-zero bytes in both; pixel (160, 24) falls in tile (10, 2) and is skipped.
    std::string expected(stride * h, '\0');
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x)
            if (adapter->tileExists(x / 16, y / 12))
                std::memcpy(&expected[y * stride + x * xstep], &pixels[y * stride + x * xstep], xstep);

    std::string path = dir.file("layer.zimg");
    ImageDataProvider::save(path, tiled);
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"layer.zimg"});

    int status = -1;
    base::testing::run("unzip -tq '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    std::string listing = base::testing::run("zipinfo -1 '" + path + "'");
    // The type entry must come first, or the offset checked next would not hold: 30 bytes of local
    // header, 8 of the name and 5 of the stored deflate block make 43.
    EXPECT_EQ(listing.substr(0, listing.find('\n')), "mimetype");
    // The type is written at deflate level 0, so its bytes sit readable near the start of the file.
    EXPECT_EQ(base::testing::readFile(path).find("application/vnd.voruza.pelloc+zimg"), 43u);
    EXPECT_NE(listing.find("\n10,3\n"), std::string::npos);
    EXPECT_EQ(listing.find("\n10,2\n"), std::string::npos);

    base::testing::writeFile(dir.file("rebuild.py"), kRebuild);
    base::testing::run("python3 '" + dir.file("rebuild.py") + "' '" + path + "' '" + dir.file("raster") + "' 2>&1",
                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(base::testing::readFile(dir.file("raster")) == expected);

    auto back = std::dynamic_pointer_cast<TiledImageDataProvider>(ImageDataProvider::create(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->xsize(), w);
    EXPECT_EQ(back->ysize(), h);
    EXPECT_EQ(back->zsize(), 4u);
    EXPECT_EQ(back->xstep(), xstep);
    EXPECT_EQ(back->ystep(), stride);
    EXPECT_EQ(back->bpc(), 8u);
    EXPECT_FALSE(back->invert());
    EXPECT_EQ(back->tilexsize(), 16u);
    EXPECT_FALSE(back->tileExists(10, 2));
    EXPECT_TRUE(back->tileExists(10, 3));
    EXPECT_TRUE(bytesOf(*back) == expected);
    // retain throws after lockTile has succeeded, so the lock is still held and has to be given
    // back by position.
    EXPECT_THROW(back->lockTile(1, 0)->retain(), std::logic_error);
    back->unlockTile(1, 0, nullptr);
}

TEST(TiledZipImage, AnImageWithEveryTileAbsentStoresOnlyItsIndexAndReadsAsZeros)
{
    TemporaryDirectory dir;
    std::vector<unsigned char> pixels(40 * 30 * 3, 0x77);
    auto tiled = TiledImageDataProviderAdapter::adapt(
        ImageDataProvider::create(40, 30, 3, 3, 120, 8, false, pixels.data()), 16, 16);
    auto adapter = std::static_pointer_cast<TiledImageDataProviderAdapter>(tiled);
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
        adapter->setTileExists((*it).first, (*it).second, false);
    std::string path = dir.file("empty.zimg");
    ImageDataProvider::save(path, tiled);
    EXPECT_EQ(base::testing::run("zipinfo -1 '" + path + "'"), "mimetype\nindex\n");
    // 40 x 30 pixels in 16 x 16 tiles make 3 x 2 positions, hence six dots. The lines before them
    // hold the version, the image size, the steps with bpc, and the tile size.
    EXPECT_EQ(base::testing::run("unzip -p '" + path + "' index"), "1\n40 30 3\n3 120 8\n16 16\n......");
    EXPECT_TRUE(bytesOf(*ImageDataProvider::create(path)) == std::string(120 * 30, '\0'));
}

// create itself must report fault 2, before a tile is asked for. A row of 10 pixels at 3 bytes
// needs 30, so a step of 29 is too small; 4294967296 squared is 2 to the 64th, which wraps to 0 in
// 64 bits. Sizes that do not wrap are refused too: 100000 rows of 400000 bytes are 40 GB.
TEST(TiledZipImage, DamagedIndexesAreBadImageFiles)
{
    TemporaryDirectory dir;
    std::string tile(4 * 4 * 3, 'p');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"no index", {{"0,0", tile}}},
        {"version 2", {{"index", "2\n10 10 3\n3 30 8\n4 4\nXXXXXXXXX"}}},
        {"zero tile width", {{"index", "1\n10 10 3\n3 30 8\n0 4\nXXX"}}},
        {"zero tile height", {{"index", "1\n10 10 3\n3 30 8\n4 0\nXXX"}}},
        {"zero pixel step", {{"index", "1\n10 10 3\n0 30 8\n4 4\nXXXXXXXXX"}}},
        {"row step below a row", {{"index", "1\n10 10 3\n3 29 8\n4 4\nXXXXXXXXX"}}},
        {"overflowing row", {{"index", "1\n4294967296 1 3\n4294967296 4294967296 8\n4 4\nX"}}},
        {"overflowing image", {{"index", "1\n1 4294967296 3\n3 4294967296 8\n4 4\nX"}}},
        {"too many bytes", {{"index", "1\n100000 100000 4\n4 400000 8\n256 256\nX"}}},
        {"too many tiles", {{"index", "1\n20000000 1 1\n1 20000000 8\n1 1\nX"}}},
        {"number past 64 bits", {{"index", "1\n99999999999999999999 10 3\n3 30 8\n4 4\nX"}}},
        {"negative number", {{"index", "1\n-10 10 3\n3 30 8\n4 4\nX"}}},
        {"truncated", {{"index", "1\n10 10"}}},
        {"no map", {{"index", "1\n10 10 3\n3 30 8\n4 4\n"}}},
        {"no width but rows", {{"index", "1\n0 110 3\n3 30 8\n4 4\n"}}},
        {"a width but no rows", {{"index", "1\n110 0 3\n3 330 8\n4 4\n"}}},
        {"empty", {{"index", ""}}},
    };
    // A map shorter than the grid loads in the next test, so the single X in the larger cases is
    // not what fails them.
    for (const auto& c : cases) {
        std::string path = dir.file("bad.zimg");
        writeArchive(path, c.entries);
        EXPECT_EQ(faultCode([&] { ImageDataProvider::create(path); }), 2) << c.what;
    }
}

TEST(TiledZipImage, ShortMapsMissingAndShortTiles)
{
    TemporaryDirectory dir;
    std::string path = dir.file("t.zimg");
    std::string tile(4 * 4 * 3, 'p');

    // Tiles past the end of a short map are absent.
    writeArchive(path, {{"0,0", tile}, {"index", "1\n10 10 3\n3 30 8\n4 4\nX"}});
    auto image = std::dynamic_pointer_cast<TiledImageDataProvider>(ImageDataProvider::create(path));
    EXPECT_TRUE(image->tileExists(0, 0));
    EXPECT_FALSE(image->tileExists(1, 0));
    std::string bytes = bytesOf(*image);
    // Row 0 starts with 4 pixels of 3 bytes from tile (0, 0); the other 30 - 12 = 18 bytes belong
    // to absent tiles and read as zeros.
    EXPECT_EQ(bytes.substr(0, 12), std::string(12, 'p'));
    EXPECT_EQ(bytes.substr(12, 18), std::string(18, '\0'));

    // A tile the map promises but the archive lacks is a bad image file, not a null tile.
    writeArchive(path, {{"0,0", tile}, {"index", "1\n10 10 3\n3 30 8\n4 4\nXX......."}});
    image = std::dynamic_pointer_cast<TiledImageDataProvider>(ImageDataProvider::create(path));
    // create let this map through, so the fault shows only when the tile is locked or the raster
    // assembled.
    EXPECT_EQ(faultCode([&] { image->lockTile(1, 0); }), 2);
    EXPECT_EQ(faultCode([&] { image->data(); }), 2);

    // The entry holds 48 - 5 = 43 bytes for a 4 x 4 tile of 3-byte pixels, and running short
    // surfaces as a std::range_error.
    writeArchive(path, {{"0,0", tile.substr(5)}, {"index", "1\n10 10 3\n3 30 8\n4 4\nX"}});
    image = std::dynamic_pointer_cast<TiledImageDataProvider>(ImageDataProvider::create(path));
    try {
        image->data();
        FAIL();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Insufficient data");
    }
}

TEST(TiledZipImage, ADamagedTileIsAZipFaultWhenItsEntryCloses)
{
    TemporaryDirectory dir;
    std::string path = dir.file("crc.zimg");
    // At level 0 the 48 tile bytes (4 x 4 x 3) sit unchanged in the file, so one can be swapped
    // without upsetting the deflate stream or the lengths; only the CRC no longer fits.
    writeArchive(path, {{"0,0", std::string(48, 'p')}, {"index", "1\n4 4 3\n3 12 8\n4 4\nX"}}, false);
    std::string bytes = base::testing::readFile(path);
    bytes[bytes.find(std::string(48, 'p'))] = 'q';
    base::testing::writeFile(path, bytes);
    auto image = ImageDataProvider::create(path);
    EXPECT_THROW(image->data(), base::ZipFault);
    EXPECT_THROW(
        ImageDataProvider::save(dir.file("copy.zimg"), std::dynamic_pointer_cast<TiledImageDataProvider>(image)),
        base::ZipFault);
    EXPECT_FALSE(base::fs::exists(dir.file("copy.zimg")));
}

TEST(TiledZipImage, AFailedSaveKeepsTheOldFile)
{
    TemporaryDirectory dir;
    std::string path = dir.file("keep.zimg");
    base::testing::writeFile(path, "previous contents");
    // A source whose only tile runs short, so the writer fails part way.
    std::string source = dir.file("short.zimg");
    writeArchive(source, {{"0,0", std::string(20, 'p')}, {"index", "1\n10 10 3\n3 30 8\n4 4\nX"}});
    auto broken = std::dynamic_pointer_cast<TiledImageDataProvider>(ImageDataProvider::create(source));
    // The provider must keep working after its file's name is removed. Taking the source away
    // leaves keep.zimg as the one name the listing may show, so a leftover partial file would be
    // noticed.
    base::fs::remove(source);
    EXPECT_THROW(ImageDataProvider::save(path, broken), std::range_error);
    EXPECT_EQ(base::testing::readFile(path), "previous contents");
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"keep.zimg"});

    std::vector<unsigned char> pixels(10 * 10 * 3, 1);
    // Built directly rather than through adapt to get a tile width of 0, which save must refuse:
    // no grid can be computed from it.
    auto zeroTiles = std::make_shared<TiledImageDataProviderAdapter>(
        ImageDataProvider::create(10, 10, 3, 3, 30, 8, false, pixels.data()), 0, 4);
    EXPECT_THROW(ImageDataProvider::save(path, zeroTiles), std::invalid_argument);
}

} // namespace

} // namespace tiled_image_test
