/*
 * Tests reading, comparing, windowing, retaining and saving images through ImageDataProvider. An
 * image pairs a pixel layout with a data source, either a block of memory or a sequential stream,
 * and the tests build the same pixels over both kinds to show that the source does not change the
 * result. Images made from a raw pointer borrow the caller's bytes until retain is called, so the
 * vectors here must outlive them. Failures are mostly compared by fault code, which faultCode
 * extracts.
 */
#include "engine/base/images/AppleImageUtils.h"
#include "engine/base/streams/DataProvider.h"
#include "engine/base/Fault.h"
#include "engine/base/files/FileSystem.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/zip/ZipArchiver.h"

#include "platform/graphics/Image.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using base::ImageDataProvider;
using base::testing::TemporaryDirectory;

// The fixed seed makes a failure repeatable, since std::mt19937 yields the same sequence on all
// platforms.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// A stream over a byte vector, for images whose data is sequential.
class VectorStream : public base::SequentialDataProvider {
public:
    explicit VectorStream(std::vector<unsigned char> v) : v_(std::move(v)) {}
    // Nothing to do: the stream already owns its bytes.
    void retain() const override {}
    // Returns fewer bytes than asked at the end, then 0. With 10 bytes and pos_ at 8, a read of 4
    // copies 2. As pos_ never passes the size, the subtraction cannot wrap.
    unsigned long read(void* destination, unsigned long count) override
    {
        unsigned long n = std::min<unsigned long>(count, v_.size() - pos_);
        std::memcpy(destination, v_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    // Skips with the same clamp as read, so the result tells how far the stream really moved.
    unsigned long advance(unsigned long count) override
    {
        unsigned long n = std::min<unsigned long>(count, v_.size() - pos_);
        pos_ += n;
        return n;
    }
    void rewind() override { pos_ = 0; }

private:
    std::vector<unsigned char> v_;
    unsigned long pos_ = 0;
};

// Gives the code of the base::Fault that f throws, or -1 when f returns normally. Other exceptions
// pass through and fail the calling test.
int faultCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const base::Fault& fault) {
        return fault.code();
    }
    return -1;
}

TEST(ImageDataProvider, CreateChoosesTheReaderByExtension)
{
    TemporaryDirectory dir;
    // The tiled reader fails in the zip layer (code 3); the ordinary decoder reports a bad image (code 2).
    struct Case {
        std::string name;
        int code;
    } cases[] = {{"b.zimg", 3}, {"b.tiff", 2}, {"b", 2}, {"x.zimg.png", 2}};
    // None of these files exists, so the code tells which reader was tried. The last extension
    // decides: "x.zimg.png" goes to the ordinary decoder.
    for (const auto& c : cases)
        EXPECT_EQ(faultCode([&] { ImageDataProvider::create(dir.file(c.name)); }), c.code) << c.name;
    ASSERT_TRUE(base::fs::create_directory(dir.file("d.zimg")));
    // The extension of a parent directory must not select the tiled reader.
    EXPECT_EQ(faultCode([&] { ImageDataProvider::create(dir.file("d.zimg/pic")); }), 2);
    EXPECT_EQ(faultCode([&] { ImageDataProvider::create_default(""); }), 2);
    base::testing::writeFile(dir.file("junk.png"), "not an image");
    EXPECT_EQ(faultCode([&] { ImageDataProvider::create(dir.file("junk.png")); }), 2);
}

TEST(ImageDataProvider, EqualityIgnoresStrideAndPaddingButNotInvertOrPixels)
{
    auto pixels = randomBytes(5 * 4 * 3, 1);
    // The same 5 x 4 RGB pixels with rows of 15 and of 20 bytes (random padding).
    auto padded = randomBytes(20 * 4, 2);
    // Puts the 15 pixel bytes of a row at the start of its 20-byte row, so row 2 moves from offset
    // 30 to offset 40. The last 5 bytes of the row keep their random values.
    for (int y = 0; y < 4; ++y)
        std::memcpy(padded.data() + y * 20, pixels.data() + y * 15, 15);
    // The arguments are width, height, components, bytes per pixel, bytes per row, bits per
    // component, the invert flag and the pixels.
    auto tight = ImageDataProvider::create(5, 4, 3, 3, 15, 8, false, pixels.data());
    auto wide = ImageDataProvider::create(5, 4, 3, 3, 20, 8, false, padded.data());
    // The stream gets its own copy of the padded bytes, so the changes made below reach the wide
    // image but not this one.
    auto streamed = ImageDataProvider::create(5, 4, 3, 3, 20, 8, false, std::make_shared<VectorStream>(padded));
    EXPECT_TRUE(base::equal(tight, wide));
    EXPECT_TRUE(base::equal(streamed, tight));

    // Byte 19 is the last of row 0, past its 15 pixel bytes. The wide image borrows the vector and
    // sees the change at once.
    padded[19] ^= 0xff; // a padding byte
    EXPECT_TRUE(base::equal(tight, wide));
    EXPECT_FALSE(base::equal(tight, ImageDataProvider::create(5, 4, 3, 3, 15, 8, true, pixels.data())));
    EXPECT_FALSE(base::equal(tight, ImageDataProvider::create(5, 3, 3, 3, 15, 8, false, pixels.data())));
    // 20 * 3 + 14 = 74 is byte 14 of row 3, the last component of the last pixel. Flipping one bit
    // must be enough to make the images differ.
    padded[20 * 3 + 14] ^= 1; // the last pixel byte
    EXPECT_FALSE(base::equal(tight, wide));
}

TEST(SubImageDataProvider, WindowsTheParentByItsDataStyle)
{
    auto bytes = randomBytes(400 * 10, 3);
    auto parent = ImageDataProvider::create(100, 10, 4, 4, 400, 8, false, bytes.data());
    // The window starts at column 2, row 3 and is 5 pixels wide and 4 rows high. It keeps the
    // parent's row step of 400 bytes.
    base::SubImageDataProvider window(parent.get(), 2, 3, 5, 4);
    EXPECT_EQ(window.xsize(), 5u);
    EXPECT_EQ(window.ystep(), 400u);
    auto block = std::dynamic_pointer_cast<base::SubBlockDataProvider>(window.data());
    ASSERT_TRUE(block);
    // Row 3 and column 2 give 3 * 400 + 2 * 4 = 1208. The block points into the parent's memory
    // without a copy, and its size is 4 whole rows, 1600 bytes.
    EXPECT_EQ(block->data(), bytes.data() + 1208);
    EXPECT_EQ(block->size(), 1600u);

    // A parent block shorter than the window's whole rows is read in order instead.
    auto shortParent = ImageDataProvider::create(100, 10, 4, 4, 400, 8, false,
                                                 std::make_shared<base::MemoryDataProvider>(bytes.data(), 2500, false));
    // Whole rows would run to 1208 + 1600 = 2808, past the 2500 bytes of the block. The window's
    // own pixels end at 1208 + 3 * 400 + 5 * 4 = 2428 and still fit, so reading in order can serve
    // them.
    base::SubImageDataProvider shortWindow(shortParent.get(), 2, 3, 5, 4);
    EXPECT_TRUE(std::dynamic_pointer_cast<base::SequentialDataProviderAdapter>(shortWindow.data()));

    auto streamParent = ImageDataProvider::create(100, 10, 4, 4, 400, 8, false, std::make_shared<VectorStream>(bytes));
    base::SubImageDataProvider streamWindow(streamParent.get(), 2, 3, 5, 4);
    auto stream = std::dynamic_pointer_cast<base::SubStreamDataProvider>(streamWindow.data());
    ASSERT_TRUE(stream);
    // The first bytes read must be those at offset 1208, which shows that the stream skips to the
    // window's corner before delivering data.
    unsigned char first[8];
    ASSERT_EQ(stream->read(first, 8), 8u);
    EXPECT_EQ(std::memcmp(first, bytes.data() + 1208, 8), 0);
}

TEST(ImageDataProvider, RetainCopiesBorrowedPixels)
{
    auto bytes = randomBytes(6 * 2, 4);
    auto original = bytes;
    auto image = ImageDataProvider::create(2, 2, 3, 3, 6, 8, false, bytes.data());
    // Must come before the bytes are cleared: until then the image still refers to the caller's
    // vector.
    image->retain();
    std::fill(bytes.begin(), bytes.end(), 0);
    EXPECT_TRUE(base::equal(image, ImageDataProvider::create(2, 2, 3, 3, 6, 8, false, original.data())));
}

TEST(ImageDataProvider, SavesLZWTiffsThatReadBackUnchanged)
{
    TemporaryDirectory dir;
    struct Case {
        std::uint64_t zsize;
        const char* photometric;
    } cases[] = {{3, "RGB color"}, {4, "separated"}};
    for (const auto& c : cases) {
        // The 5 extra bytes per row are padding that the writer has to leave out: with 3
        // components a row is 37 * 3 + 5 = 116 bytes, of which 111 are pixels.
        const std::uint64_t w = 37, h = 23, stride = w * c.zsize + 5;
        auto bytes = randomBytes(stride * h, 5 + c.zsize);
        auto image = ImageDataProvider::create(w, h, c.zsize, c.zsize, stride, 8, false, bytes.data());
        std::string path = dir.file("layer" + std::to_string(c.zsize) + ".tiff");
        ImageDataProvider::save(path, image);

        // Needs the tiffinfo tool on the machine. Its error output is merged in, so the messages
        // below show why it failed.
        std::string info = base::testing::run("tiffinfo '" + path + "' 2>&1");
        EXPECT_NE(info.find("Image Width: 37 Image Length: 23"), std::string::npos) << info;
        EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: " + std::to_string(c.zsize)), std::string::npos) << info;
        EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + c.photometric), std::string::npos) << info;

        auto back = ImageDataProvider::create(path);
        EXPECT_EQ(back->xsize(), w);
        EXPECT_EQ(back->ysize(), h);
        EXPECT_EQ(back->zsize(), c.zsize);
        EXPECT_EQ(back->bpc(), 8u);
        EXPECT_FALSE(back->invert());
        // The padding is random and the file has its own row layout, so this holds because equal
        // compares pixels alone.
        EXPECT_TRUE(base::equal(back, image));

        auto platformImage = base::AppleImageUtils::imageWithContentsOfFile(path);
        ASSERT_TRUE(platformImage);
        EXPECT_EQ(platformImage->width(), 37);
        // An image that is already in the platform's form comes back as the same object.
        EXPECT_EQ(base::AppleImageUtils::toCGImage(platformImage), platformImage);
    }
    // Here a missing file gives null, where ImageDataProvider::create throws a fault.
    EXPECT_EQ(base::AppleImageUtils::imageWithContentsOfFile(dir.file("missing.tiff")), nullptr);
}

TEST(ImageDataProvider, SaveFailures)
{
    TemporaryDirectory dir;
    // Larger than any layout below needs; the widest takes 4 rows of 24 bytes.
    std::vector<unsigned char> bytes(64 * 64 * 4);
    // Layouts the TIFF writer cannot express are platform errors.
    auto twoComponents = ImageDataProvider::create(4, 4, 2, 2, 8, 8, false, bytes.data());
    // Three components of 16 bits take 6 bytes per pixel and 24 bytes per row of 4 pixels.
    auto sixteenBit = ImageDataProvider::create(4, 4, 3, 6, 24, 16, false, bytes.data());
    EXPECT_EQ(faultCode([&] { ImageDataProvider::save(dir.file("a.tiff"), twoComponents); }), 3);
    EXPECT_EQ(faultCode([&] { ImageDataProvider::save(dir.file("b.tiff"), sixteenBit); }), 3);
    auto rgb = ImageDataProvider::create(4, 4, 3, 3, 12, 8, false, bytes.data());
    EXPECT_EQ(faultCode([&] { ImageDataProvider::save(dir.file("missing/c.tiff"), rgb); }), 3);
    // Saving to the tiled format ends in a std::logic_error whose text is checked, so faultCode
    // does not fit here.
    try {
        ImageDataProvider::save(dir.file("d.zimg"), rgb);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ImageDataProvider::save");
    }
    // A failed save must leave no file behind, not even an empty or partial one.
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{});
}

} // namespace
