#include "model/xmp/xmp_sdk/xmpfiles/source/Scanner_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPScanner.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr XMP_OptionBits kScannerHandlerFlags =
    kXMPFiles_AllowsOnlyXMP | kXMPFiles_ReturnsRawPacket | kXMPFiles_AllowsSafeUpdate;
static_assert(kScannerHandlerFlags == 0x0260);

constexpr XMP_Uns32 kBufferSize = 64 * 1024;

struct Candidate {
    XMP_PacketInfo info;
    std::string packet;
    std::unique_ptr<SXMPMeta> meta;
};

} // namespace

XMPFileHandler* Scanner_MetaHandlerCTor(XMPFiles* parent)
{
    return new Scanner_MetaHandler(parent);
}

Scanner_MetaHandler::Scanner_MetaHandler(XMPFiles* parent) : Trivial_MetaHandler(parent)
{
    handlerFlags = kScannerHandlerFlags;
    stdCharForm = kXMP_CharUnknown;
}

void Scanner_MetaHandler::CacheFileData()
{
    XMP_IO* fileRef = parent->ioRef.get();
    const bool beStrict = parent->openFlags & kXMPFiles_OpenStrictly;
    containsXMP = false;

    const XMP_Int64 fileLength = fileRef->Length();
    XMPScanner scanner(fileLength);
    fileRef->Rewind();
    std::vector<XMP_Uns8> buffer(kBufferSize);
    for (XMP_Int64 offset = 0; offset < fileLength;) {
        if (parent->AbortRequested())
            XMP_Throw("Scanner_MetaHandler::LocateXMP - User abort", kXMPErr_UserAbort);
        const XMP_Uns32 got = fileRef->Read(buffer.data(), kBufferSize, false);
        if (got == 0)
            XMP_Throw("Scanner_MetaHandler::LocateXMP: Read failure", kXMPErr_ExternalFailure);
        scanner.Scan(buffer.data(), offset, got);
        offset += got;
    }

    std::vector<XMPScanner::SnipInfo> snips;
    scanner.Report(snips);
    std::vector<Candidate> candidates;
    for (const XMPScanner::SnipInfo& snip : snips) {
        if (snip.fState != XMPScanner::eValidPacketSnip)
            continue;
        if (parent->AbortRequested())
            XMP_Throw("Scanner_MetaHandler::LocateXMP - User abort", kXMPErr_UserAbort);
        Candidate candidate;
        candidate.meta = std::make_unique<SXMPMeta>();
        try {
            fileRef->Seek(snip.fOffset, kXMP_SeekFromStart);
            for (XMP_Int64 left = snip.fLength; left > 0;) {
                const XMP_Uns32 count = static_cast<XMP_Uns32>(std::min<XMP_Int64>(left, kBufferSize));
                fileRef->Read(buffer.data(), count, true);
                candidate.packet.append(reinterpret_cast<const char*>(buffer.data()), count);
                candidate.meta->ParseFromBuffer(reinterpret_cast<const char*>(buffer.data()), count,
                                                kXMP_ParseMoreBuffers);
                left -= count;
            }
            candidate.meta->ParseFromBuffer(nullptr, 0, 0);
        } catch (const XMP_Error&) {
            if (beStrict)
                throw;
            // Without strictness a packet that does not parse is only skipped.
            continue;
        }
        candidate.info.offset = snip.fOffset;
        candidate.info.length = static_cast<XMP_Int32>(snip.fLength);
        candidate.info.charForm = snip.fCharForm;
        candidate.info.writeable = snip.fAccess == 'w';
        candidate.info.padSize = 0;
        candidate.info.hasWrapper = false;
        candidates.push_back(std::move(candidate));
    }

    Candidate* chosen = nullptr;
    if (candidates.size() == 1) {
        chosen = &candidates.front();
    } else if (candidates.size() > 1) {
        XMP_DateTime chosenDate;
        bool refused = false;
        for (Candidate& candidate : candidates) {
            XMP_DateTime date;
            if (candidate.meta->GetProperty_Date(kXMP_NS_XMP, "MetadataDate", &date, nullptr)) {
                if (!chosen) {
                    chosen = &candidate;
                    chosenDate = date;
                    continue;
                }
                const int order = SXMPUtils::CompareDateTime(date, chosenDate);
                if (order == 0 && beStrict) {
                    refused = true;
                    break;
                }
                if (order >= 0) {
                    chosen = &candidate;
                    chosenDate = date;
                }
            } else {
                if (beStrict) {
                    refused = true;
                    break;
                }
                if (!chosen)
                    chosen = &candidate;
            }
        }
        if (refused)
            chosen = nullptr;
    }
    if (!chosen)
        return;
    packetInfo = chosen->info;
    xmpPacket = std::move(chosen->packet);
    xmpObj = *chosen->meta;
    containsXMP = true;
    processedXMP = true;
}
