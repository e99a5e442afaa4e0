/*
 * Checks that the Base64 coders give the same output however their input is cut into writes.
 * Random data is encoded whole and in pieces, then decoded whole, and again with foreign bytes
 * mixed in. The coders write to a StringSink, whose text is compared.
 */
#include "engine/base/text/Base64Decoder.h"
#include "engine/base/text/Base64Encoder.h"
#include "engine/base/streams/Sink.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

class StringSink : public base::Sink {
public:
    void write(const unsigned char* begin, const unsigned char* end) override { text.append(begin, end); }
    void flush() override {}
    std::string text;
};

// Feeds `input` in pieces of random sizes, so groups straddle writes in every position.
template <class Coder> std::string feedInPieces(const std::string& input, std::mt19937& random)
{
    StringSink out;
    Coder coder(&out);
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const auto* end = p + input.size();
    while (p < end) {
        // Sizes run from 0 to 9, so empty writes occur too; the minimum keeps the last piece
        // inside the input.
        const auto n = std::min<std::ptrdiff_t>(end - p, std::uniform_int_distribution<int>(0, 9)(random));
        coder.write(p, p + n);
        p += n;
    }
    // Base64 encodes three bytes at a time, so one or two left over can be written only once the
    // input is known to have ended.
    coder.flush();
    return out.text;
}

template <class Coder> std::string feedWhole(const std::string& input)
{
    StringSink out;
    Coder coder(&out);
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    coder.write(p, p + input.size());
    coder.flush();
    return out.text;
}

TEST(Base64Split, PiecesAndWholeWritesGiveTheSameText)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string data(std::uniform_int_distribution<int>(0, 9000)(random), '\0');
        for (auto& c : data)
            c = static_cast<char>(random());
        const std::string encoded = feedWhole<base::Base64Encoder>(data);
        EXPECT_EQ(feedInPieces<base::Base64Encoder>(data, random), encoded);
        EXPECT_EQ(feedWhole<base::Base64Decoder>(encoded), data);

        // Foreign bytes anywhere, in runs that break up clean groups, are skipped.
        std::string noisy;
        for (char c : encoded) {
            // About one character in five gets a foreign byte in front, among them '=', which must
            // not end the decoding when it comes early.
            if (random() % 5 == 0)
                noisy += "\n =*\xff"[random() % 5];
            noisy += c;
        }
        EXPECT_EQ(feedWhole<base::Base64Decoder>(noisy), data);
        EXPECT_EQ(feedInPieces<base::Base64Decoder>(noisy, random), data);
    }
}

} // namespace
