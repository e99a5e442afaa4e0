/*
 * Reads and writes tiled images stored as a zip archive with one entry per tile, named by its
 * position, and an index entry holding the geometry and a map of which tiles exist. Opening reads
 * and checks the index, and tile entries are opened later, when a tile is locked. Saving copies
 * tiles out on the calling thread, compresses them in parallel batches, and writes the index last,
 * once the map is complete. Limits checked while parsing keep the later size arithmetic from
 * overflowing, so parseIndex has to succeed before tiles are used.
 */
#include "engine/base/images/ZipArchiveImageDataProvider.h"

#include "engine/base/streams/DataProvider.h"
#include "engine/base/Fault.h"
#include "engine/base/files/TemporaryFile.h"
#include "engine/base/zip/ZipArchiver.h"

#include "platform/foundation/runloop/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <cctype>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace base {

namespace {

const char kMimeType[] = "application/vnd.voruza.pelloc+zimg";

// Enough tiles in flight to keep the workers busy without holding much of a large image in memory.
const std::size_t kPackWorkers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
// This comes to between 4 and 32 tiles: hardware_concurrency() may return 0, which counts as one
// worker, and more than 8 are not used. It must stay below kPackWorkers, from which it is
// initialised.
const std::size_t kPackBatch = 4 * kPackWorkers;

[[noreturn]] void badImage()
{
    throw Fault(BaseFault::BadImageFile);
}

// Reader and writer both build entry names here, so a change would make existing archives
// unreadable. Tile (2,1) is stored as "2,1".
std::string tileName(std::uint64_t i, std::uint64_t j)
{
    return std::to_string(i) + "," + std::to_string(j);
}

std::uint64_t zipArchiveImageDataProviderTileCount(std::uint64_t size, std::uint64_t tile)
{
    return tile == 0 ? 0 : size / tile + (size % tile != 0);
}

// Returns false when the product does not fit in 64 bits; the product then holds the wrapped value
// and must not be used.
bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product)
{
    return !__builtin_mul_overflow(a, b, &product);
}

// Reads the index text the way a whitespace-separated stream of unsigned numbers would, but strictly:
// digits only, no sign, no overflow.
class IndexReader {
public:
    // Keeps a reference, so the text has to outlive the reader.
    explicit IndexReader(const std::string& text) : text_(text) {}

    // Skips white space, then takes digits up to the first other character. From "12,5" it reads
    // 12, and the next call fails at the comma. After an overflow the value is left partly
    // computed, so callers must drop it on false.
    bool number(std::uint64_t& value)
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
            return false;
        value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            if (!multiply(value, 10, value) || __builtin_add_overflow(value, text_[pos_] - '0', &value))
                return false;
            ++pos_;
        }
        return true;
    }

    // Skips the rest of the current line: at most 100 characters, up to and including the newline.
    void skipLine()
    {
        for (int n = 0; n < 100 && pos_ < text_.size(); ++n)
            if (text_[pos_++] == '\n')
                break;
    }

    // Up to limit characters of the current line.
    std::string line(std::uint64_t limit)
    {
        // Without a newline find() returns npos, which the minimum turns into the end of the text.
        auto end = std::min<std::size_t>(text_.find('\n', pos_), text_.size());
        end = std::min<std::size_t>(end, pos_ + limit);
        std::string result = text_.substr(pos_, end - pos_);
        pos_ = end;
        return result;
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

} // namespace

// Loads the whole index into memory before parsing. An archive without an index is rejected as a
// bad image.
void ZipArchiveImageDataProvider::open(const std::string& path)
{
    archive_.open(path);
    auto index = archive_.openFile("index");
    if (!index)
        badImage();
    std::string text;
    char piece[256];
    while (unsigned long n = index->read(piece, sizeof piece)) {
        // Checked before appending, so an oversized entry is refused without the text growing past
        // the limit.
        if (text.size() + n > kMaxIndexBytes)
            badImage();
        text.append(piece, n);
    }
    // The index entry is closed before tile entries are opened through the same archive object.
    archive_.closeFile();
    parseIndex(text);
}

void ZipArchiveImageDataProvider::parseIndex(const std::string& text)
{
    IndexReader reader(text);
    std::uint64_t version = 0;
    if (!reader.number(version) || version != 1)
        badImage();
    // The order of these fields is the file format and must match the order in which save_tiled
    // writes them.
    std::uint64_t* fields[] = {&xsize_, &ysize_, &zsize_, &xstep_, &ystep_, &bpc_, &tilexsize_, &tileysize_};
    for (auto* field : fields)
        if (!reader.number(*field))
            badImage();

    // A row must hold all its pixels and the whole image must stay within the byte limit. As tiles
    // are cut to the image's edge, their byte counts stay within these checked products.
    std::uint64_t rowBytes = 0, imageBytes = 0, tiles = 0;
    if (!multiply(xsize_, xstep_, rowBytes) || ystep_ < rowBytes || !multiply(ystep_, ysize_, imageBytes) ||
        imageBytes > kMaxImageBytes)
        badImage();
    // An empty image is empty both ways: a width of 0 with rows (or rows of nothing) is no image we write.
    bool empty = xsize_ == 0 || ysize_ == 0;
    if ((xsize_ == 0) != (ysize_ == 0))
        badImage();
    if (!empty && (tilexsize_ == 0 || tileysize_ == 0 || xstep_ == 0))
        badImage();
    isize_ = zipArchiveImageDataProviderTileCount(xsize_, tilexsize_);
    jsize_ = zipArchiveImageDataProviderTileCount(ysize_, tileysize_);
    if (!multiply(isize_, jsize_, tiles) || tiles > kMaxTiles)
        badImage();

    // After the last number the reader still stands on its line, so the rest, newline included, is
    // skipped to reach the map.
    reader.skipLine();
    map_ = reader.line(tiles);
    // A map shorter than the grid is accepted, and tileExists treats the positions beyond its end
    // as absent; an entirely empty one is refused.
    if (tiles > 0 && map_.empty())
        badImage();
}

bool ZipArchiveImageDataProvider::tileExists(std::uint64_t i, std::uint64_t j) const
{
    if (i >= isize_ || j >= jsize_)
        return false;
    // The map runs along rows of tiles. In a grid 3 wide, tile (0,1) is character 0 + 1 * 3 = 3.
    std::uint64_t position = i + j * isize_;
    return position < map_.size() && map_[position] == 'X';
}

TiledImageDataProvider::TileImage ZipArchiveImageDataProvider::lockTile(std::uint64_t i, std::uint64_t j) const
{
    checkTile(i, j);
    std::uint64_t x0 = i * tilexsize_, y0 = j * tileysize_;
    std::uint64_t w = std::min(tilexsize_, xsize_ - x0), h = std::min(tileysize_, ysize_ - y0);
    // Stored tiles have no row padding, so a tile's stride is its own width in bytes, not the
    // image's ystep.
    std::uint64_t rowBytes = xstep_ * w;
    std::shared_ptr<SequentialDataProvider> data;
    if (tileExists(i, j)) {
        // The map promised this tile, so a missing entry means a damaged file. The returned tile
        // streams from the open entry, and has to be read before it is unlocked.
        data = archive_.openFile(tileName(i, j));
        if (!data)
            badImage();
    } else {
        data = std::make_shared<ConstantDataProvider>(h * rowBytes, 0);
    }
    return std::make_shared<MemoryImageDataProvider>(w, h, zsize_, xstep_, rowBytes, bpc_, false, std::move(data));
}

void ZipArchiveImageDataProvider::unlockTile(std::uint64_t i, std::uint64_t j, const TileImage&) const
{
    // An absent tile opened no entry, so this has to apply the same test as lockTile. As
    // closeFile() takes no name, lock and unlock one tile at a time.
    if (tileExists(i, j))
        archive_.closeFile();
}

std::shared_ptr<TiledImageDataProvider> ImageDataProvider::create_tiled(const std::string& path)
{
    auto image = std::make_shared<ZipArchiveImageDataProvider>();
    image->open(path);
    return image;
}

namespace {

// Writes the rows without their padding, which is the layout lockTile expects when reading back.
void writeTile(Sink& archive, const ImageDataProvider& tile)
{
    std::uint64_t w = tile.xsize(), h = tile.ysize(), stride = tile.ystep(), rowBytes = w * tile.xstep();
    auto provider = tile.data();
    if (auto random = std::dynamic_pointer_cast<RandomAccessDataProvider>(provider)) {
        const auto* bytes = static_cast<const unsigned char*>(random->data());
        // The last row needs no padding after it: 3 rows of 10 bytes at a stride of 16 need 2 * 16
        // + 10 = 42 bytes, not 48.
        if (h > 0 && (!bytes || random->size() < (h - 1) * stride + rowBytes))
            throw std::range_error("Insufficient data");
        for (std::uint64_t r = 0; r < h; ++r)
            archive.write(bytes + r * stride, bytes + r * stride + rowBytes);
    } else if (auto sequential = std::dynamic_pointer_cast<SequentialDataProvider>(provider)) {
        std::vector<unsigned char> row(rowBytes);
        sequential->rewind();
        for (std::uint64_t r = 0; r < h; ++r) {
            if (sequential->read(row.data(), rowBytes) != rowBytes)
                throw std::range_error("Insufficient data");
            archive.write(row.data(), row.data() + rowBytes);
            // No skip follows the last row, because a sub-image at the parent's lower edge may end
            // before its full stride.
            if (r + 1 < h && stride > rowBytes)
                sequential->advance(stride - rowBytes);
        }
    } else if (h > 0 && rowBytes > 0) {
        throw std::range_error("Insufficient data");
    }
}

class BytesSink : public Sink {
public:
    explicit BytesSink(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    void write(const unsigned char* begin, const unsigned char* end) override
    {
        bytes_.insert(bytes_.end(), begin, end);
    }
    void flush() override {}

private:
    std::vector<unsigned char>& bytes_;
};

// A tile's bytes copied out of the image, then compressed off the calling thread.
struct PackedTile {
    std::string name;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> packed;
    std::uint32_t crc = 0;
    // Carries a failure from a worker to the calling thread, which rethrows it.
    std::exception_ptr error;
};

// Deflates the tiles on a few workers of the global queue (the calling thread helps) and waits for all.
void packTiles(std::vector<PackedTile>& tiles)
{
    // Each fetch_add hands out an index once, so no two threads work on the same tile and the
    // tiles need no lock. The vector must not be resized meanwhile.
    std::atomic<std::size_t> next{0};
    auto work = [&tiles, &next] {
        for (std::size_t k; (k = next.fetch_add(1)) < tiles.size();) {
            auto& tile = tiles[k];
            try {
                ZipArchiver::deflateEntry(tile.bytes.data(), tile.bytes.data() + tile.bytes.size(), tile.packed,
                                          tile.crc);
            } catch (...) {
                // Catching here keeps an exception from escaping on a worker thread, and lets the
                // calling thread go on to wait for the group.
                tile.error = std::current_exception();
            }
        }
    };
    // With no tiles, the helper count below would wrap from 0 - 1 to a huge number.
    if (tiles.empty())
        return;
    // The calling thread is one of the workers, so 3 tiles on 8 workers need just 2 helpers.
    const std::size_t helpers = std::min<std::size_t>(tiles.size(), kPackWorkers) - 1;
    if (helpers == 0) {
        work();
        return;
    }
    auto group = ns::dispatch::Group::create();
    for (std::size_t h = 0; h < helpers; ++h)
        ns::dispatch::async(group, ns::dispatch::globalQueue(), work);
    work();
    // The helpers use the counter and the tiles by reference, so returning before they finish
    // would leave them with dangling references.
    group->wait();
}

void writePackedTiles(ZipArchiver& archive, std::vector<PackedTile>& tiles)
{
    packTiles(tiles);
    for (auto& tile : tiles) {
        // Errors surface in tile order, whichever worker failed first. The exception reaches
        // save_tiled, which removes the temporary file.
        if (tile.error)
            std::rethrow_exception(tile.error);
        archive.openRawFile(tile.name);
        archive.write(tile.packed.data(), tile.packed.data() + tile.packed.size());
        // The archive was given just the compressed bytes, so the original size and checksum have
        // to be supplied here.
        archive.closeRawFile(tile.bytes.size(), tile.crc);
    }
    // The caller goes on filling the same vector, so it must come back empty.
    tiles.clear();
}

} // namespace

void ImageDataProvider::save_tiled(const std::string& path, const std::shared_ptr<TiledImageDataProvider>& image)
{
    const std::uint64_t isize = image->isize(), jsize = image->jsize();
    // A zero tile size would store no tile at all and lose the picture.
    if (image->xsize() != 0 && image->ysize() != 0 && (image->tilexsize() == 0 || image->tileysize() == 0))
        throw std::invalid_argument("ImageDataProvider::save_tiled");

    // The archive is written beside the destination and moved over it only when complete.
    std::string temporaryPath;
    ::close(createTemporaryFileBeside(path, temporaryPath));
    try {
        ZipArchiver archive;
        archive.open(temporaryPath);
        archive.openFile("mimetype", false);
        const auto* mime = reinterpret_cast<const unsigned char*>(kMimeType);
        // The subtraction leaves out the string's terminating null.
        archive.write(mime, mime + sizeof kMimeType - 1);
        archive.closeFile();

        // Tiles are copied out in the documented order on this thread (the image need not be thread-safe),
        // compressed a batch at a time in parallel, and written in that same order.
        std::string map(isize * jsize, '.');
        std::vector<PackedTile> batch;
        for (std::uint64_t i = 0; i < isize; ++i) {
            for (std::uint64_t j = 0; j < jsize; ++j) {
                // An absent tile keeps its dot in the map and gets no entry; it reads back as
                // zeros.
                if (!image->tileExists(i, j))
                    continue;
                TiledImageDataProvider::Tile tile(image.get(), i, j);
                map[i + j * isize] = 'X';
                // This reference and the sink built on it are good for this pass of the loop
                // alone, since the next emplace_back may move the elements.
                auto& packed = batch.emplace_back();
                packed.name = tileName(i, j);
                packed.bytes.reserve((**tile).xsize() * (**tile).xstep() * (**tile).ysize());
                BytesSink sink(packed.bytes);
                writeTile(sink, **tile);
                tile.unlock();
                if (batch.size() == kPackBatch)
                    writePackedTiles(archive, batch);
            }
        }
        // Writes the final, partly filled batch; an empty one does nothing.
        writePackedTiles(archive, batch);

        // An image of 10 by 6 with zsize 1, xstep 4, ystep 40, bpc 8 and tiles of 4 by 4 gives the
        // lines "1", "10 6 1", "4 40 8", "4 4" and a map of 3 * 2 = 6 characters.
        std::string index = "1\n" + std::to_string(image->xsize()) + " " + std::to_string(image->ysize()) + " " +
                            std::to_string(image->zsize()) + "\n" + std::to_string(image->xstep()) + " " +
                            std::to_string(image->ystep()) + " " + std::to_string(image->bpc()) + "\n" +
                            std::to_string(image->tilexsize()) + " " + std::to_string(image->tileysize()) + "\n" + map;
        archive.openFile("index", false);
        const auto* bytes = reinterpret_cast<const unsigned char*>(index.data());
        archive.write(bytes, bytes + index.size());
        archive.closeFile();
        archive.close();
    } catch (...) {
        ::unlink(temporaryPath.c_str());
        throw;
    }
    // Reached only after the archive has been closed without error, so a failed save leaves the
    // earlier file at the path untouched.
    replaceFile(temporaryPath, path);
}

} // namespace base
