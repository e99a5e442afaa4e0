/*
 * Saves tiled images and compares the files, byte for byte, with ones put together sequentially by
 * writeOneByOne. Equal bytes mean that headers, entry order and deflate output agree, not only the
 * pixels. The helper takes geometry and absent tiles from the same adapter that was saved, but
 * reads the pixels from the raw buffer, so the tiles' contents are checked against the source.
 */
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/images/TiledImageDataProvider.h"
#include "engine/base/zip/ZipArchiver.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::testing::readFile;
using base::testing::TemporaryDirectory;

// Writes the archive one entry after the other through the zip layer's own deflate: the bytes the
// tiled writer must give, however it spreads its work.
void writeOneByOne(const std::string& path, base::TiledImageDataProviderAdapter& image, const unsigned char* pixels,
                   std::uint64_t rowStep)
{
    base::ZipArchiver archive;
    archive.open(path);
    const std::string mime = "application/vnd.voruza.pelloc+zimg";
    archive.openFile("mimetype", false);
    archive.write(reinterpret_cast<const unsigned char*>(mime.data()),
                  reinterpret_cast<const unsigned char*>(mime.data()) + mime.size());
    archive.closeFile();
    std::string map(image.isize() * image.jsize(), '.');
    for (std::uint64_t i = 0; i < image.isize(); ++i) {
        for (std::uint64_t j = 0; j < image.jsize(); ++j) {
            if (!image.tileExists(i, j))
                continue;
            // Entries are written column by column, but the map is laid out row by row: with 16
            // columns, tile (1, 2) is entry "1,2" and map character 1 + 2 * 16 = 33.
            map[i + j * image.isize()] = 'X';
            archive.openFile(std::to_string(i) + "," + std::to_string(j), true);
            const std::uint64_t x0 = i * image.tilexsize(), y0 = j * image.tileysize();
            // Edge tiles are cut to the image: at 1000 x 777 with 64-pixel tiles, the last one is
            // 1000 - 960 = 40 wide and 777 - 768 = 9 high.
            const std::uint64_t w = std::min(image.tilexsize(), image.xsize() - x0);
            const std::uint64_t h = std::min(image.tileysize(), image.ysize() - y0);
            for (std::uint64_t y = y0; y < y0 + h; ++y) {
                // Each row goes out without the gap to the next, so an entry holds w * h * xstep
                // packed bytes.
                const unsigned char* row = pixels + y * rowStep + x0 * image.xstep();
                archive.write(row, row + w * image.xstep());
            }
            archive.closeFile();
        }
    }
    const std::string index = "1\n" + std::to_string(image.xsize()) + " " + std::to_string(image.ysize()) + " " +
                              std::to_string(image.zsize()) + "\n" + std::to_string(image.xstep()) + " " +
                              std::to_string(image.ystep()) + " " + std::to_string(image.bpc()) + "\n" +
                              std::to_string(image.tilexsize()) + " " + std::to_string(image.tileysize()) + "\n" + map;
    archive.openFile("index", false);
    archive.write(reinterpret_cast<const unsigned char*>(index.data()),
                  reinterpret_cast<const unsigned char*>(index.data()) + index.size());
    archive.closeFile();
    archive.close();
}

TEST(TiledZipWrite, GivesTheBytesOfAnEntryByEntryWrite)
{
    // Sizes that leave partial tiles at the right and bottom, and many tiles so the work is spread.
    for (auto [width, height, tile] :
         {std::tuple{1000u, 777u, 64u}, std::tuple{300u, 200u, 256u}, std::tuple{5u, 3u, 1u}}) {
        std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
        // The last factor zeroes two bytes in three, which gives deflate something to compress:
        // byte 3 is 21, bytes 4 and 5 are 0.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = static_cast<unsigned char>((k * 7 + k / 4096) % 251 * (k % 3 == 0));
        auto flat = base::ImageDataProvider::create(width, height, 4, 4, width * 4, 8, false, pixels.data());
        auto tiled = std::static_pointer_cast<base::TiledImageDataProviderAdapter>(
            base::TiledImageDataProviderAdapter::adapt(flat, tile, tile));
        // Positions such as (0, 0) and (1, 2), where 1 * 3 + 2 = 5, become absent, so the writer
        // has gaps to skip.
        for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
            if (((*it).first * 3 + (*it).second) % 5 == 0)
                tiled->setTileExists((*it).first, (*it).second, false);

        TemporaryDirectory dir;
        base::ImageDataProvider::save(dir.file("saved.zimg"), tiled);
        writeOneByOne(dir.file("expected.zimg"), *tiled, pixels.data(), width * 4);
        EXPECT_EQ(readFile(dir.file("saved.zimg")), readFile(dir.file("expected.zimg"))) << width << "x" << height;
    }
}

} // namespace
