#pragma once

// ID3 tags of MP3 files: the ID3v2 header and frames (versions 2.2 to 2.4, each written in its own version), the
// ID3v1 tag in the file's last 128 bytes, and the genre tables between ID3 codes and names.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <string>
#include <vector>

class XMP_IO;

namespace ID3_Support {

// Builds the genre maps once, before any thread reads them.
bool InitializeGlobals();

inline constexpr int kNumberOfNumberedGenres = 126;

namespace GenreUtils {
XMP_StringPtr FindGenreName(const std::string& code); // nullptr when the code has no name
XMP_StringPtr FindGenreCode(const std::string& name); // nullptr when the name has no code
// "(17)Live" to "Rock; Live", and back.
void ConvertGenreToXMP(const std::string& id3Text, std::string* xmpText);
void ConvertGenreToID3(const std::string& xmpText, std::string* id3Text);
} // namespace GenreUtils

XMP_Uns32 SynchsafeToUns32(XMP_Uns32 raw); // fails on a byte with its top bit set
XMP_Uns32 Uns32ToSynchsafe(XMP_Uns32 value);

class ID3Header {
public:
    static constexpr XMP_Uns8 kUnsynchronised = 0x80;
    static constexpr XMP_Uns8 kExtendedHeader = 0x40;
    static constexpr XMP_Uns8 kFooter = 0x10;

    ID3Header() { Reset(); }
    // False without "ID3" (the header is then the default 2.3 one of size 0); fails on another major version.
    [[nodiscard]] bool read(XMP_IO* stream);
    void write(XMP_IO* stream, XMP_Int64 tagSize);

    XMP_Uns8 major() const { return fields[3]; }
    XMP_Uns8 minor() const { return fields[4]; }
    XMP_Uns8 flags() const { return fields[5]; }
    void setFlags(XMP_Uns8 value) { fields[5] = value; }
    XMP_Uns32 rawSize() const;

    XMP_Uns8 fields[10];

private:
    void Reset();
};

class ID3v2Frame {
public:
    ID3v2Frame();
    explicit ID3v2Frame(XMP_Uns32 id);

    // The bytes the frame took, or 0 at the start of the padding.
    XMP_Int64 read(XMP_IO* stream, XMP_Uns8 majorVersion);
    void write(XMP_IO* stream, XMP_Uns8 majorVersion) const;
    void release();

    enum class Text { Latin1, UTF16 };
    void setFrameValue(const std::string& value, bool needDescriptor, Text text, bool isXMPPRIVFrame,
                       bool needEncodingByte);
    // False for a frame to ignore: a comment in another language than "eng" or with an "iTun" descriptor.
    [[nodiscard]] bool getFrameValue(XMP_Uns8 majorVersion, XMP_Uns32 frameId, std::string* value) const;
    [[nodiscard]] bool advancePastCOMMDescriptor(XMP_Int32* position) const;

    XMP_Uns8 header[10] = {};
    XMP_Uns32 id = 0;
    XMP_Uns16 flags = 0;
    std::vector<char> content;
    XMP_Int32 contentSize = 0;
    bool active = true;
    bool changed = false;
};

namespace ID3v1Tag {
// The last 128 bytes of a longer stream that start with "TAG", into the XMP; false without such a tag.
[[nodiscard]] bool read(XMP_IO* stream, SXMPMeta* xmp);
// Overwrites the last 128 bytes of the stream with the tag of the XMP.
void write(XMP_IO* stream, const SXMPMeta& xmp);
} // namespace ID3v1Tag

} // namespace ID3_Support
