// The PNG handler over a memory stream: open, read the packet, then an update in place (a packet of the old
// length) and a rewriting one (a longer packet), each read back.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PNG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PNG_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/FormatSupportFuzzChecks.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

namespace {

std::string Packet(size_t length)
{
    std::string packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"voruza:ns:meta/\"/>";
    packet.resize(std::max(length, packet.size() + 20), ' ');
    packet.replace(packet.size() - 19, 19, "<?xpacket end=\"w\"?>");
    return packet;
}

// The packet the handler finds in the stream after an update.
std::string PacketIn(xmpfiles::testing::MemoryIO& stream)
{
    PNG_Support::ChunkState state;
    PNG_Support::OpenPNG(&stream, state);
    if (state.xmpLen == 0)
        return {};
    return stream.Bytes().substr(size_t(state.xmpPos), state.xmpLen);
}

void Update(const std::string& input, bool fitting)
{
    XMPFiles files;
    auto* stream = new xmpfiles::testing::MemoryIO(input);
    files.ioRef.reset(stream);
    PNG_MetaHandler handler(&files);
    try {
        handler.CacheFileData();
        handler.ProcessXMP();
    } catch (const XMP_Error&) {
        // A packet the core cannot parse: the update below still runs on the bytes.
    }
    const bool hadPacket = handler.containsXMP && !handler.xmpPacket.empty();
    const std::string packet = Packet(fitting && hadPacket ? handler.packetInfo.length : 200 + input.size() % 300);
    handler.xmpPacket = packet;
    handler.needsUpdate = true;
    try {
        handler.UpdateFile(false);
    } catch (const XMP_Error&) {
        return; // refused (no IHDR to follow): nothing more to read back
    }
    if (handler.needsUpdate)
        return; // a file without chunks is left alone
    const std::string found = PacketIn(*stream);
    formatfuzz::Require(found.substr(0, packet.size()) == packet, "the packet written reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    const std::string input(reinterpret_cast<const char*>(data), size);
    xmpfiles::testing::MemoryIO probe(input);
    if (!PNG_CheckFormat(kXMP_PNGFile, "", &probe, nullptr))
        return 0;
    Update(input, true);
    Update(input, false);
    return 0;
}
