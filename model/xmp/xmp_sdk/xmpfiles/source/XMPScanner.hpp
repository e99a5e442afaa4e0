#pragma once

// Finds XMP packets by their wrapper in a stream fed buffer by buffer. Packets may straddle buffers and may
// be UTF-8, UTF-16 or UTF-32 of either byte order. The stream is covered by stretches without gaps.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class XMPScanner {
public:
    class ScanError : public std::logic_error {
    public:
        explicit ScanError(const char* message) : std::logic_error(message) {}
    };

    enum : XMP_Uns8 {
        eNotSeenSnip = 0,
        ePendingSnip = 1,
        eRawInputSnip = 2,
        eValidPacketSnip = 3,
        ePartialPacketSnip = 4,
        eBadPacketSnip = 5,
    };

    struct SnipInfo {
        XMP_Int64 fOffset = 0;
        XMP_Int64 fLength = 0;
        XMP_Uns8 fState = eNotSeenSnip;
        bool fOutOfOrder = false;
        char fAccess = ' ';
        XMP_Uns8 fCharForm = kXMP_Char8Bit;
        std::string fEncodingAttr;
        XMP_Int32 fBytesAttr = -1;
    };

    explicit XMPScanner(XMP_Int64 streamLength);
    ~XMPScanner();
    XMPScanner(const XMPScanner&) = delete;
    XMPScanner& operator=(const XMPScanner&) = delete;

    void Scan(const void* bufferOrigin, XMP_Int64 bufferOffset, XMP_Int64 bufferLength);
    long GetSnipCount() const;
    void Report(std::vector<SnipInfo>& snips) const;

    class PacketMachine;

private:
    struct InternalSnip {
        SnipInfo fInfo;
        std::unique_ptr<PacketMachine> fMachine;
    };
    using SnipList = std::list<InternalSnip>;
    using SnipPos = SnipList::iterator;

    void SplitInternalSnip(SnipPos snip, XMP_Int64 relOffset, XMP_Int64 newLength);
    SnipPos MergeInternalSnips(SnipPos left, SnipPos right);
    // The first bytes of the stretch go to a stretch of their own before it, or to the one before it when
    // that has the same state.
    void CutFront(SnipPos snip, XMP_Int64 frontLength, XMP_Uns8 frontState);

    XMP_Int64 fStreamLength;
    SnipList fInternalSnips;
};
