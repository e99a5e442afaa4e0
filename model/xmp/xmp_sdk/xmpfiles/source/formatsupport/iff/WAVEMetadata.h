#pragma once

// The legacy blocks a WAVE file may carry beside its XMP: LIST:INFO text sub-chunks, the broadcast-wave
// "bext" chunk, the radio traffic "cart" chunk and the "DISP" display text. Each parses a chunk's data and
// builds it again.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IMetadata.h"

#include <string>

namespace IFF_RIFF {

class INFOMetadata : public IMetadata {
public:
    // Identifiers are the sub-chunks' four-character codes.
    void parse(const XMP_Uns8* data, XMP_Uns64 length) override;
    void parse(XMP_IO* input) override { IMetadata::parse(input); }
    XMP_Uns64 serialize(std::vector<XMP_Uns8>* buffer) override;

protected:
    bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) override;
};

class BEXTMetadata : public IMetadata {
public:
    enum {
        kDescription = 0,
        kOriginator = 1,
        kOriginatorReference = 2,
        kOriginationDate = 3,
        kOriginationTime = 4,
        kTimeReference = 5,
        kVersion = 6,
        kUMID = 7,
        kCodingHistory = 8,
    };
    static constexpr XMP_Uns64 kMinSize = 602;

    void parse(const XMP_Uns8* data, XMP_Uns64 length) override;
    void parse(XMP_IO* input) override { IMetadata::parse(input); }
    XMP_Uns64 serialize(std::vector<XMP_Uns8>* buffer) override;
    // A CR before every lone LF and an LF after every lone CR.
    static std::string NormalizeLF(const std::string& text);

protected:
    bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) override;
};

class CartMetadata : public IMetadata {
public:
    enum {
        kVersion = 0,
        kTitle = 1,
        kArtist = 2,
        kCutID = 3,
        kClientID = 4,
        kCategory = 5,
        kClassification = 6,
        kOutCue = 7,
        kStartDate = 8,
        kStartTime = 9,
        kEndDate = 10,
        kEndTime = 11,
        kProducerAppID = 12,
        kProducerAppVersion = 13,
        kUserDef = 14,
        kURL = 15,
        kTagText = 16,
        kLevelReference = 17,
        kPostTimer = 18,
    };
    struct StoredCartTimer {
        XMP_Uns32 usage = 0; // four characters, held as their big-endian reading
        XMP_Uns32 value = 0;
    };
    static constexpr XMP_Uns32 kPostTimerCount = 8;
    static constexpr XMP_Uns64 kFixedSize = 2048;

    void parse(const XMP_Uns8* data, XMP_Uns64 length) override;
    void parse(XMP_IO* input) override { IMetadata::parse(input); }
    XMP_Uns64 serialize(std::vector<XMP_Uns8>* buffer) override;

protected:
    bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) override;
};

class DISPMetadata : public IMetadata {
public:
    enum { kTitle = 0 };

    static bool isValidDISP(const XMP_Uns8* data, XMP_Uns64 length);
    void parse(const XMP_Uns8* data, XMP_Uns64 length) override;
    void parse(XMP_IO* input) override { IMetadata::parse(input); }
    XMP_Uns64 serialize(std::vector<XMP_Uns8>* buffer) override;

protected:
    bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) override;
};

} // namespace IFF_RIFF
