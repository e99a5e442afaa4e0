/*
 * Tests the data providers, which deliver bytes either from a given offset or as a stream, and the
 * classes that narrow one to a window or adapt one kind to the other. StringStream serves as the
 * source stream and counts its retain() calls, which shows whether a wrapper passes them on.
 */
#include "engine/base/streams/DataProvider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using namespace base;

// A stream over a string, as a zip entry would deliver it.
class StringStream : public SequentialDataProvider {
public:
    explicit StringStream(std::string s) : s_(std::move(s)) {}
    void retain() const override { ++retains; }
    unsigned long read(void* destination, unsigned long count) override
    {
        // pos_ stays at or below the size, so the subtraction cannot wrap; at the end it gives 0,
        // which readAll() takes as the end of the stream.
        unsigned long n = std::min<unsigned long>(count, s_.size() - pos_);
        std::memcpy(destination, s_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    unsigned long advance(unsigned long count) override
    {
        unsigned long n = std::min<unsigned long>(count, s_.size() - pos_);
        pos_ += n;
        return n;
    }
    void rewind() override { pos_ = 0; }

    mutable int retains = 0;

private:
    std::string s_;
    unsigned long pos_ = 0;
};

// chunk must not exceed 64, the size of buf.
std::string readAll(SequentialDataProvider& p, unsigned long chunk)
{
    std::string out;
    char buf[64];
    while (unsigned long n = p.read(buf, chunk))
        out.append(buf, n);
    return out;
}

TEST(MemoryDataProvider, ReadsInsideItsBlockAndCopiesWhenRetained)
{
    char lender[] = "abcdef";
    MemoryDataProvider provider(lender, 6, false);
    char out[8] = {};
    EXPECT_EQ(provider.read(out, 6, 4), 0u);
    // Only 6 - 4 = 2 bytes are left from offset 4, so a request for ten is cut short.
    EXPECT_EQ(provider.read(out, 4, 10), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(provider.data(), lender);

    // Until here the provider reads the lender's own array; retaining makes it take a copy, so the
    // change to lender[0] no longer shows.
    provider.retain();
    EXPECT_NE(provider.data(), lender);
    lender[0] = 'X';
    EXPECT_EQ(provider.read(out, 0, 6), 6u);
    EXPECT_EQ(std::string(out, 6), "abcdef");
}

TEST(ConstantDataProvider, DeliversItsSizeInChunksAndRewinds)
{
    ConstantDataProvider provider(10, 7);
    unsigned char buf[4];
    std::vector<unsigned long> counts;
    for (int k = 0; k < 4; ++k)
        counts.push_back(provider.read(buf, 4));
    EXPECT_EQ(counts, (std::vector<unsigned long>{4, 4, 2, 0}));
    EXPECT_EQ(buf[0], 7);
    provider.rewind();
    EXPECT_EQ(provider.advance(3), 3u);
    // Three of the ten bytes are already skipped, so seven remain.
    EXPECT_EQ(provider.advance(100), 7u);
    provider.rewind();
    EXPECT_EQ(readAll(provider, 3), std::string(10, '\7'));
}

TEST(WindowProviders, SubStreamSubBlockAndSequentialAdapter)
{
    auto stream = std::make_shared<StringStream>("0123456789");
    // A window of five bytes starting at offset 3 of the stream.
    SubStreamDataProvider sub(stream, 3, 5);
    EXPECT_EQ(readAll(sub, 2), "34567");
    sub.rewind();
    EXPECT_EQ(sub.advance(2), 2u);
    EXPECT_EQ(readAll(sub, 10), "567");
    sub.retain();
    EXPECT_EQ(stream->retains, 1);

    static const char digits[] = "0123456789";
    auto block = std::make_shared<MemoryDataProvider>(digits, 10, false);
    SubBlockDataProvider window(block, 4, 5);
    char out[8] = {};
    EXPECT_EQ(window.size(), 5u);
    // Offset 2 in the window is 4 + 2 = 6 in the block, and 5 - 2 = 3 bytes remain: "678".
    EXPECT_EQ(window.read(out, 2, 10), 3u);
    EXPECT_EQ(std::string(out, 3), "678");
    EXPECT_EQ(window.read(out, 5, 1), 0u);
    EXPECT_EQ(static_cast<const char*>(window.data()), digits + 4);

    // Covers six bytes from offset 2, "234567"; skipping one leaves "34567".
    SequentialDataProviderAdapter adapter(block, 2, 6);
    EXPECT_EQ(adapter.advance(1), 1u);
    EXPECT_EQ(readAll(adapter, 4), "34567");
    adapter.rewind();
    EXPECT_EQ(readAll(adapter, 6), "234567");
}

TEST(RandomAccessDataProviderAdapter, ReadsTheStreamOnceAndRejectsShortOnes)
{
    auto stream = std::make_shared<StringStream>("0123456789");
    stream->advance(4); // the adapter rewinds first
    RandomAccessDataProviderAdapter adapter(stream, 10);
    char out[4] = {};
    EXPECT_EQ(adapter.read(out, 8, 4), 2u);
    EXPECT_EQ(std::string(out, 2), "89");
    // The second call must return the same block, not read the stream again.
    EXPECT_EQ(adapter.data(), adapter.data());
    EXPECT_EQ(adapter.read(out, 10, 1), 0u);

    // Built outside the try block, because the missing bytes are reported only when the data is
    // asked for, not on construction.
    RandomAccessDataProviderAdapter tooLong(std::make_shared<StringStream>("abc"), 5);
    try {
        tooLong.data();
        FAIL();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "Insufficient data");
    }
}

} // namespace
