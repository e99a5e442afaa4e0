/*
 * Checks what the header reader makes of whole header blocks, then puts the same code through fuzz
 * checks. The hand-written blocks go through a helper that hands them over one line at a time, and
 * the tests look at the status and fields left at the end. The fuzz test runs each corpus file
 * unchanged and then 20000 mutations of them, drawn from a fixed seed so that the sequence can be
 * repeated.
 */
#include "platform/net/HTTPHeaderReader.h"
#include "platform/net/fuzz/HTTPHeaderFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Cuts after each newline, so a line reaches the reader with its "\r\n" still on; a last piece
// without a newline is passed as it is.
ns::HTTPHeaderReader readBlock(std::string_view text)
{
    ns::HTTPHeaderReader reader;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
        reader.readLine(text.substr(0, take));
        text.remove_prefix(take);
    }
    return reader;
}

TEST(HTTPHeaderReaderTest, StatusLinesAndFields)
{
    struct {
        const char* block;
        long status;
    } statuses[] = {
        {"HTTP/1.1 200 OK\r\n", 200},
        {"HTTP/2 404 \r\n", 404},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503\r\n", 503},
        {"HTTP/1.1 -12 Odd\r\n", 0},
        {"HTTP/1.1 2000 Odd\r\n", 0},
        {"HTTP/1.1\r\n", 0},
        {"HTTP/1.1 20\r\n", 0},
    };
    // A status counts with exactly three digits: "20", "2000" and "-12" all read as 0. After 100
    // Continue the later status line wins, giving 503.
    for (const auto& c : statuses)
        EXPECT_EQ(readBlock(c.block).statusCode(), c.status) << c.block;

    // Of the second response's four named or nameless fields and one line without a colon, two
    // entries remain: the set-cookie lines join under one name whatever their case, and the lines
    // with no name or no colon are dropped.
    auto reader = readBlock("HTTP/1.1 307 Temporary Redirect\r\nX-Old: gone\r\n\r\n"
                            "HTTP/1.1 200 OK\r\nContent-Type:  text/plain \r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n"
                            ":no-name\r\nno colon\r\n\r\n");
    EXPECT_EQ(reader.statusCode(), 200);
    EXPECT_EQ(reader.headers().count("X-Old"), 0u) << "a new response forgets the old headers";
    EXPECT_EQ(reader.headers().at("content-type"), "text/plain");
    EXPECT_EQ(reader.headers().at("Set-Cookie"), "a=1, b=2");
    EXPECT_EQ(reader.headers().size(), 2u);
}

// The suite's stand-in for a fuzzer's mutations, with the bytes that matter to these readers.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    // The list has a zero byte inside, so its length is taken from the array, less the closing
    // zero; read as a C string it would end before \xff.
    static const char interesting[] = ":\r\n\t HTTP/1.-09\0\xff";
    return ns::testing::mutateInput(std::move(text), corpus, random, {interesting, sizeof(interesting) - 1});
}

TEST(HTTPHeaderReaderFuzz, SeedsAndMutationsPassTheChecks)
{
    auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/net/fuzz/corpus");
    // This also keeps the modulus below from being zero.
    ASSERT_GE(corpus.size(), 4u);
    std::minstd_rand0 random(25);
    auto check = [](const std::string& s) {
        netfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    for (const std::string& seed : corpus)
        check(seed);
    for (int i = 0; i < 20000; ++i)
        check(mutate(corpus[random() % corpus.size()], corpus, random));
}

} // namespace
