#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPParseFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace packet_fuzz_tests {

namespace {

std::vector<std::string> ReadPackets()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpcore/fuzz/packets");
}

// Mutations in the manner of a fuzzer, with the bytes that matter to markup, references and UTF-8.
std::string Mutate(std::string text, const std::vector<std::string>& packets, std::minstd_rand0& random)
{
    static const char interesting[] = "<>/&;#x\"'=:?! \t\n\0\x01\xc3\xa9\xe2\x82\x81\x8d\xef\xbb\xbf\xff\xfe";
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(text[at] ^ (1u << (random() % 8)));
            break;
        case 1:
            text.insert(at, 1, interesting[random() % (sizeof(interesting) - 1)]);
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1 + random() % 16);
            break;
        case 3:
            if (at < text.size())
                text.insert(at, text.substr(at, 1 + random() % 64));
            break;
        default: {
            const std::string& other = packets[random() % packets.size()];
            text = text.substr(0, at) + other.substr(random() % (other.size() + 1));
            break;
        }
        }
    }
    return text;
}

TEST(XMPPacketFuzz, SeedsAndMutationsPassTheChecks)
{
    const std::vector<std::string> packets = ReadPackets();
    ASSERT_GE(packets.size(), 5u);
    for (const std::string& packet : packets)
        xmpcore::parsefuzz::checkPacket(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
    std::minstd_rand0 random(55);
    for (int i = 0; i < 400; ++i) {
        const std::string input = Mutate(packets[random() % packets.size()], packets, random);
        xmpcore::parsefuzz::checkPacket(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace

} // namespace packet_fuzz_tests
