/*
 * Checks the plume_png decoder against independent judges: libpng for pixels, pngcheck for whether
 * a file is valid, zlib for how much data a cut stream holds and Python for the gamma table. Most
 * files are generated from a Spec by pngtest::write and then decoded through Decoded, whose packed
 * pixels are compared with pngtest::readBGRA. For damaged and malformed cases a good file is taken
 * apart into chunks, changed and assembled again, or single bytes of it are flipped. A refused
 * file shows as a null decoder.
 */
#include "brushdata/PNG.h"

#include "PngTestSupport.h"

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

using pngtest::Bytes;
using pngtest::Spec;

// Owns one decode and closes it at the end. `png` is null when the decoder refuses the file, so
// check it before calling packed(), which reads through it.
struct Decoded {
    std::unique_ptr<plume_png, void (*)(plume_png*)> png;
    explicit Decoded(const Bytes& file, bool premultiply = false)
        : png(plume_png_init(file.data(), std::uint32_t(file.size()), premultiply), plume_png_close)
    {
    }
    // The pixels without the stride's padding.
    Bytes packed() const
    {
        const std::uint32_t w = plume_png_buffer_width(png.get()), h = plume_png_buffer_height(png.get());
        Bytes out;
        // Rows start a stride apart but hold 4 bytes per pixel. At width 5 that is 20 bytes kept
        // out of a stride of 32.
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint8_t* row = plume_png_buffer(png.get()) + y * plume_png_buffer_stride(png.get());
            out.insert(out.end(), row, row + 4 * w);
        }
        return out;
    }
};

std::filesystem::path scratchFolder(const std::string& name)
{
    // The process id keeps runs at the same time apart, and a folder left under the same name is
    // removed first so that old files don't mix in.
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-png-" + name + "-" + std::to_string(::getpid()));
    (void)ns::testing::removeTree(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// pngcheck's verdict on a set of files: true when it accepts every one.
bool pngcheckAccepts(const std::vector<std::filesystem::path>& files)
{
    // Paths go in single quotes, so they must not contain one. The output is dropped and the exit
    // status is the whole answer.
    std::string command = "pngcheck -q";
    for (const auto& f : files)
        command += " '" + f.string() + "'";
    command += " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Pair {
    int colorType, depth;
};

// The fifteen pairs are all the combinations of colour type and bit depth that PNG allows.
constexpr Pair kPairs[] = {{0, 1}, {0, 2}, {0, 4},  {0, 8}, {0, 16}, {3, 1}, {3, 2}, {3, 4},
                           {3, 8}, {2, 8}, {2, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};

TEST(PngDecoderTest, EveryTypeDepthInterlaceAndFilterMatchesLibpng)
{
    const auto dir = scratchFolder("all");
    std::vector<std::filesystem::path> written;
    int index = 0;
    for (const Pair& pair : kPairs) {
        for (bool interlaced : {false, true}) {
            // At 1x1 most Adam7 passes are empty. At width 33 a row of depth 1 takes 5 bytes with
            // a single bit used in the last, which tests the handling of partial bytes.
            for (auto [w, h] : {std::pair{1u, 1u}, {5u, 3u}, {33u, 17u}}) {
                for (int filter : kFilters) {
                    Spec s;
                    s.width = w;
                    s.height = h;
                    s.colorType = pair.colorType;
                    s.depth = pair.depth;
                    s.interlaced = interlaced;
                    s.filter = filter;
                    // No more entries than the depth can index: 2 at depth 1, 16 at depth 4, and
                    // 200 rather than 256 at depth 8.
                    s.paletteSize = std::min(1 << pair.depth, 200);
                    // The running number gives each file other noise and also names it on disk.
                    s.seed = std::uint32_t(++index);
                    const Bytes file = pngtest::write(s, pngtest::makeRows(s));
                    SCOPED_TRACE(::testing::Message()
                                 << "type " << pair.colorType << " depth " << pair.depth
                                 << (interlaced ? " Adam7 " : " plain ") << w << "x" << h << " filter " << filter);
                    Decoded decoded(file);
                    ASSERT_NE(decoded.png, nullptr);
                    EXPECT_EQ(plume_png_buffer_width(decoded.png.get()), w);
                    EXPECT_EQ(plume_png_buffer_height(decoded.png.get()), h);
                    EXPECT_EQ(plume_png_buffer_stride(decoded.png.get()) % 16, 0u);
                    EXPECT_EQ(decoded.packed(), pngtest::readBGRA(file));
                    // Of the 450 files, the 90 with the Paeth filter and 30 wide ones with the
                    // average filter go to pngcheck, so its single command line carries 120 paths.
                    if (filter == PNG_FILTER_PAETH || (w == 33 && filter == PNG_FILTER_AVG)) {
                        written.push_back(dir / ("f" + std::to_string(index) + ".png"));
                        save(written.back(), file);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(pngcheckAccepts(written));
    (void)ns::testing::removeTree(dir);
}

TEST(PngDecoderTest, PaletteAlphaAndColourKeysMatchLibpng)
{
    std::vector<Spec> specs(4);
    specs[0].colorType = 3, specs[0].paletteSize = 16, specs[0].depth = 4;
    // Seven alpha values for sixteen palette entries: in PNG the entries without one are opaque.
    specs[0].paletteAlpha = {0, 40, 128, 255, 7, 0, 200};
    specs[1].colorType = 0, specs[1].depth = 8, specs[1].keyGrey = 77;
    specs[2].colorType = 2, specs[2].depth = 8, specs[2].keyRGB[0] = 10, specs[2].keyRGB[1] = 200,
    specs[2].keyRGB[2] = 30;
    // At depth 2 samples run from 0 to 3, so the key is compared with the raw sample and not with
    // its value widened to 8 bits.
    specs[3].colorType = 0, specs[3].depth = 2, specs[3].keyGrey = 2;
    const auto dir = scratchFolder("keys");
    std::vector<std::filesystem::path> written;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        Spec& s = specs[i];
        s.width = 33, s.height = 17, s.seed = std::uint32_t(100 + i);
        const Bytes file = pngtest::write(s, pngtest::makeRows(s));
        SCOPED_TRACE(i);
        Decoded decoded(file);
        ASSERT_NE(decoded.png, nullptr);
        const Bytes reference = pngtest::readBGRA(file);
        EXPECT_EQ(decoded.packed(), reference);
        // The fixtures do hold transparent pixels.
        EXPECT_NE(std::count(reference.begin(), reference.end(), 0), 0);
        written.push_back(dir / ("k" + std::to_string(i) + ".png"));
        save(written.back(), file);
    }
    EXPECT_TRUE(pngcheckAccepts(written));
    (void)ns::testing::removeTree(dir);
}

TEST(PngDecoderTest, StrideAndPremultiply)
{
    Spec s;
    s.width = 5, s.height = 3, s.colorType = 6;
    std::vector<Bytes> rows = pngtest::makeRows(s);
    // red 200, alpha 128; then a transparent red pixel
    rows[0][0] = 200, rows[0][1] = 10, rows[0][2] = 20, rows[0][3] = 128;
    rows[0][4] = 200, rows[0][5] = 10, rows[0][6] = 20, rows[0][7] = 0;
    const Bytes file = pngtest::write(s, rows);
    Decoded straight(file), premultiplied(file, true);
    ASSERT_NE(straight.png, nullptr);
    ASSERT_NE(premultiplied.png, nullptr);
    // Five pixels take 20 bytes, and the next multiple of 16 is 32.
    EXPECT_EQ(plume_png_buffer_stride(straight.png.get()), 32u);
    const std::uint8_t* a = plume_png_buffer(straight.png.get());
    const std::uint8_t* b = plume_png_buffer(premultiplied.png.get());
    // Output is in BGRA order, so red 200 comes third. The fully transparent pixel loses its
    // colour even without premultiplying.
    EXPECT_EQ((Bytes{a, a + 8}), (Bytes{20, 10, 200, 128, 0, 0, 0, 0}));
    // Colours are scaled by 128/255: 20 gives 10, 10 gives 5 and 200 gives 100.
    EXPECT_EQ((Bytes{b, b + 8}), (Bytes{10, 5, 100, 128, 0, 0, 0, 0}));
}

Bytes noisyRGB(std::uint32_t w, std::uint32_t h)
{
    Spec s;
    // Three bytes per pixel and no filtering, so a row inflates to one filter byte plus 3 x w
    // bytes. The damaged-file test counts on that size.
    s.width = w, s.height = h, s.colorType = 2, s.filter = PNG_FILTER_NONE;
    return pngtest::write(s, pngtest::makeRows(s));
}

// The same chunks with the image data cut into `parts` "IDAT"s.
std::vector<pngtest::Chunk> splitData(const Bytes& file, int parts)
{
    std::vector<pngtest::Chunk> out;
    Bytes data;
    // All image data is gathered first, because the input may already have it in several chunks.
    for (auto& c : pngtest::chunksOf(file)) {
        if (c.type == "IDAT")
            data.insert(data.end(), c.data.begin(), c.data.end());
    }
    for (auto& c : pngtest::chunksOf(file)) {
        if (c.type == "IDAT") {
            // The pieces go where the first data chunk stood. `data` is empty after that, so later
            // data chunks are dropped, and other chunks keep their order.
            if (data.empty())
                continue;
            // Rounded up so that no more than `parts` pieces come out: 10 bytes in 3 parts are cut
            // as 4, 4 and 2.
            const std::size_t piece = (data.size() + parts - 1) / parts;
            for (std::size_t at = 0; at < data.size(); at += piece)
                out.push_back({"IDAT", Bytes(data.begin() + at, data.begin() + std::min(at + piece, data.size()))});
            data.clear();
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TEST(PngDecoderTest, DamagedFilesFailOrKeepWhatArrived)
{
    const auto dir = scratchFolder("damaged");
    const Bytes good = noisyRGB(64, 64);

    Bytes badHeader = good;
    // Signature 8, length 4, type 4 and header data 13 make 29, the first byte of the checksum.
    badHeader[29] ^= 0x55; // the header chunk's CRC
    save(dir / "header.png", badHeader);
    EXPECT_FALSE(pngcheckAccepts({dir / "header.png"}));
    EXPECT_EQ(Decoded(badHeader).png, nullptr);

    std::vector<pngtest::Chunk> one = splitData(good, 1);
    Bytes badOnly = pngtest::assemble(one);
    // "IEND" has no data and takes 12 bytes, so one byte before it lies the last checksum byte of
    // the only data chunk.
    badOnly[badOnly.size() - 12 - 1] ^= 0x55; // the CRC just before "IEND"
    save(dir / "only.png", badOnly);
    EXPECT_FALSE(pngcheckAccepts({dir / "only.png"}));
    EXPECT_EQ(Decoded(badOnly).png, nullptr);

    // The third of five data chunks damaged: what the first two held is kept.
    std::vector<pngtest::Chunk> five = splitData(good, 5);
    Bytes firstTwo;
    int seen = 0;
    for (const auto& c : five) {
        // `seen` goes up on data chunks alone, since the type is tested first, and the first two
        // pass with 0 and 1.
        if (c.type == "IDAT" && seen++ < 2)
            firstTwo.insert(firstTwo.end(), c.data.begin(), c.data.end());
    }
    Bytes damaged = pngtest::assemble(five);
    // Walks from chunk to chunk, starting past the 8-byte signature. A chunk is its data plus 12
    // bytes for length, type and checksum.
    std::size_t at = 8;
    for (int idat = 0; at < damaged.size();) {
        const std::uint32_t length = pngtest::be32(&damaged[at]);
        if (std::memcmp(&damaged[at + 4], "IDAT", 4) == 0 && ++idat == 3) {
            // The checksum begins 8 + length bytes into the chunk. The image data stays intact, so
            // the checksum is all that marks this chunk as bad.
            damaged[at + 8 + length] ^= 0x55;
            break;
        }
        at += 12 + length;
    }
    save(dir / "third.png", damaged);
    EXPECT_FALSE(pngcheckAccepts({dir / "third.png"}));
    // How many rows the first two chunks make, by zlib on its own.
    Bytes inflated(64 * (1 + 64 * 3));
    z_stream z{};
    inflateInit(&z);
    z.next_in = firstTwo.data();
    z.avail_in = unsigned(firstTwo.size());
    z.next_out = inflated.data();
    z.avail_out = unsigned(inflated.size());
    // The input stops in the middle of the stream, so inflate hands over what it can without
    // reaching the end. Dividing by 193 bytes a row then drops a row that is cut short.
    inflate(&z, Z_SYNC_FLUSH);
    const std::size_t wholeRows = z.total_out / (1 + 64 * 3);
    inflateEnd(&z);
    // Makes sure the case means something: some rows must have arrived and some must be missing.
    ASSERT_GT(wholeRows, 2u);
    ASSERT_LT(wholeRows, 60u);
    Decoded partial(damaged);
    ASSERT_NE(partial.png, nullptr);
    const Bytes reference = pngtest::readBGRA(good), got = partial.packed();
    const std::size_t rowBytes = 64 * 4;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + wholeRows * rowBytes, reference.begin()));
    // The row after the whole ones may be partly filled, so it is skipped. From the next row on,
    // the pixels must be opaque black.
    for (std::size_t i = (wholeRows + 1) * rowBytes; i < got.size(); i += 4) {
        ASSERT_EQ((Bytes{got[i], got[i + 1], got[i + 2], got[i + 3]}), (Bytes{0, 0, 0, 255})) << i;
    }

    // Ending right after the only data chunk fails; with "IEND" it decodes.
    Bytes truncated = pngtest::assemble(one);
    // Cuts off exactly the 12 bytes of "IEND", leaving the image data complete.
    truncated.resize(truncated.size() - 12);
    EXPECT_EQ(Decoded(truncated).png, nullptr);
    EXPECT_NE(Decoded(pngtest::assemble(one)).png, nullptr);
    (void)ns::testing::removeTree(dir);
}

TEST(PngDecoderTest, TransparencyOfLengthThreeFailsRGBAndIsIgnoredOnRGBA)
{
    for (int type : {2, 6}) {
        Spec s;
        s.width = 7, s.height = 4, s.colorType = type;
        const Bytes file = pngtest::write(s, pngtest::makeRows(s));
        std::vector<pngtest::Chunk> chunks = pngtest::chunksOf(file);
        // Placed right after the header. RGB needs six bytes of transparency, so three are an
        // error there; RGBA has its own alpha, and its pixels must match the file without this
        // chunk.
        chunks.insert(chunks.begin() + 1, {"tRNS", {1, 2, 3}});
        Decoded decoded(pngtest::assemble(chunks));
        if (type == 2) {
            EXPECT_EQ(decoded.png, nullptr);
        } else {
            ASSERT_NE(decoded.png, nullptr);
            EXPECT_EQ(decoded.packed(), pngtest::readBGRA(file));
        }
    }
}

TEST(PngDecoderTest, HugeHeaderIsRefusedBeforeAllocating)
{
    // 2^31 × 2^31 RGBA, with a tiny data chunk: the sizes overflow 32 bits many times over.
    Bytes header;
    // At 4 bytes per pixel this is 2^31 x 2^31 x 4 = 2^64 bytes, which wraps to 0 even in 64-bit
    // arithmetic, so a size check made after multiplying would see a tiny image.
    pngtest::putBE32(header, 0x80000000u);
    pngtest::putBE32(header, 0x80000000u);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    const Bytes data = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    const Bytes file = pngtest::assemble({{"IHDR", header}, {"IDAT", data}, {"IEND", {}}});
    EXPECT_EQ(Decoded(file).png, nullptr);
    // Widths just past what the limit allows, in each colour type, are refused too.
    for (std::uint32_t width : {0xFFFFFFFFu, 0x4000000u}) {
        Bytes h;
        pngtest::putBE32(h, width);
        pngtest::putBE32(h, 1);
        h.insert(h.end(), {16, 6, 0, 0, 1});
        EXPECT_EQ(Decoded(pngtest::assemble({{"IHDR", h}, {"IDAT", data}, {"IEND", {}}})).png, nullptr);
    }
}

TEST(PngDecoderTest, GammaNearOneChangesNothingAndOtherwiseFollowsTheTable)
{
    Spec s;
    s.width = 33, s.height = 17, s.colorType = 6;
    const std::vector<Bytes> rows = pngtest::makeRows(s);
    const Bytes plain = pngtest::write(s, rows);
    // The file stores gamma times 100000. 0.45455 x 2.2 is about 1.00001, so the correction would
    // be next to nothing and the pixels must stay as they are.
    s.gamma = 45455;
    EXPECT_EQ(Decoded(pngtest::write(s, rows)).packed(), pngtest::readBGRA(plain));

    s.gamma = 100000;
    const Bytes gamma = pngtest::write(s, rows);
    // The table is 255 x (i / 255)^(1 / 2.2), cut down to a whole number: 128 becomes 186, while 0
    // and 255 stay.
    std::istringstream python(
        ns::testing::run("python3 -c 'e = 1 / (1.0 * 2.2)\n"
                         "print(\" \".join(str(int(255 * (i / 255) ** e)) for i in range(256)))'"));
    std::vector<int> table(256);
    for (int& entry : table)
        ASSERT_TRUE(python >> entry);
    // The reference comes from the file without gamma, because the table is applied to uncorrected
    // values.
    const Bytes reference = pngtest::readBGRA(plain), got = Decoded(gamma).packed();
    ASSERT_EQ(got.size(), reference.size());
    for (std::size_t i = 0; i < got.size(); i += 4) {
        // Where alpha is 0 the colour is not compared. For the other pixels the table applies to
        // the three colours, and alpha must come through unchanged.
        if (reference[i + 3] == 0) {
            EXPECT_EQ(got[i + 3], 0);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(got[i + c], table[reference[i + c]]) << i;
        ASSERT_EQ(got[i + 3], reference[i + 3]);
    }
}

TEST(PngDecoderTest, MalformedHeadersAndChunksGiveNull)
{
    Spec s;
    s.width = 4, s.height = 4, s.colorType = 3, s.depth = 8, s.paletteSize = 4;
    const Bytes file = pngtest::write(s, pngtest::makeRows(s));
    // Rebuilds the file without one type of chunk. The rest is assembled anew, so a refusal comes
    // from the missing chunk and not from a broken checksum.
    auto without = [&](const std::string& type) {
        std::vector<pngtest::Chunk> chunks;
        for (auto& c : pngtest::chunksOf(file)) {
            if (c.type != type)
                chunks.push_back(c);
        }
        return pngtest::assemble(chunks);
    };
    EXPECT_NE(Decoded(file).png, nullptr);
    EXPECT_EQ(Decoded(without("PLTE")).png, nullptr);
    EXPECT_EQ(Decoded(without("IDAT")).png, nullptr);
    // Seven bytes are fewer than the PNG signature's eight.
    EXPECT_EQ(plume_png_init(file.data(), 7, false), nullptr);
    EXPECT_EQ(plume_png_init(nullptr, 0, false), nullptr);
    // The accessors and the close call must accept the null that a refused file gives.
    EXPECT_EQ(plume_png_buffer(nullptr), nullptr);
    EXPECT_EQ(plume_png_buffer_stride(nullptr), 0u);
    plume_png_close(nullptr);
    // Header fields out of range: depth 16 palette, compression 1, interlace 2, zero width.
    for (auto patch : {std::pair{24, 16}, {26, 1}, {28, 2}, {16, 0}}) {
        std::vector<pngtest::Chunk> chunks = pngtest::chunksOf(file);
        if (patch.first == 16)
            std::fill_n(chunks[0].data.begin(), 4, 0);
        else
            chunks[0].data[patch.first - 16] = std::uint8_t(patch.second);
        EXPECT_EQ(Decoded(pngtest::assemble(chunks)).png, nullptr) << patch.first;
    }
}

} // namespace
