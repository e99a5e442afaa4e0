#pragma once

// The text metadata a movie box carries outside the packet: QuickTime's user-data texts ("moov/udta" boxes
// whose type begins with 0xA9, each a list of texts in Mac script encodings by language) and the iTunes item
// list ("moov/udta/meta/ilst"). Both parse from the movie box manager, track their changes and write back only
// the boxes that changed.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/MOOV_Support.hpp"

#include <map>
#include <string>
#include <vector>

class TradQT_Manager {
public:
    struct ValueInfo {
        bool marked = false;
        XMP_Uns16 macLang = 0;
        XMP_StringPtr xmlLang = ""; // the XML code of a known language, else empty
        std::string macValue;       // in the language's Mac encoding
    };
    struct ParsedBoxInfo {
        XMP_Uns32 id = 0;
        std::vector<ValueInfo> values;
        bool changed = false;
    };

    [[nodiscard]] bool ParseCachedBoxes(const MOOV_Manager& moovMgr);
    [[nodiscard]] bool ImportSimpleXMP(XMP_Uns32 id, SXMPMeta* xmp, XMP_StringPtr ns, XMP_StringPtr prop) const;
    enum class Create { IfMissing, Never };
    void ExportSimpleXMP(XMP_Uns32 id, const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr prop, Create create);
    void UpdateChangedBoxes(MOOV_Manager* moovMgr);
    bool IsChanged() const { return changed; }

    std::map<XMP_Uns32, ParsedBoxInfo> parsedBoxes;
    bool changed = false;
};

// Mac language codes and their texts: the XML code of a known language (else nullptr), and UTF-8 to and from
// the code's Mac encoding, cut before the first character the encoding cannot hold.
XMP_StringPtr MacLangToXMLLang(XMP_Uns16 macLang);
[[nodiscard]] bool ConvertToMacLang(const std::string& utf8, XMP_Uns16 macLang, std::string* macValue);
[[nodiscard]] bool ConvertFromMacLang(const std::string& macValue, XMP_Uns16 macLang, std::string* utf8);
// The language's own encoding where the platform has it, else its script's; 0xFFFFFFFF for none.
XMP_Uns32 GetIOSEncodingCF(XMP_Uns16 macLang);

class iTunes_Manager {
public:
    struct DataBoxInfo {
        XMP_Uns16 dataType = 0;
        XMP_Uns32 dataLang = 0;
        std::string value;
    };
    struct PlainBoxInfo {
        XMP_Uns32 id = 0;
        std::vector<DataBoxInfo> values;
        int valueIndex = -1;
        bool changed = false;
    };
    struct FancyBoxInfo {
        XMP_Uns32 meanFlags = 0;
        XMP_Uns32 nameFlags = 0;
        std::string meanValue;
        std::string nameValue;
        std::vector<DataBoxInfo> values;
        int valueIndex = -1;
        bool changed = false;
    };

    static constexpr XMP_Uns32 kName = 0xA96E616D;      // ©nam
    static constexpr XMP_Uns32 kArtist = 0xA9415254;    // ©ART
    static constexpr XMP_Uns32 kAlbum = 0xA9616C62;     // ©alb
    static constexpr XMP_Uns32 kGenreText = 0xA967656E; // ©gen
    static constexpr XMP_Uns32 kGenreCode = 0x676E7265; // gnre
    static constexpr XMP_Uns32 kDay = 0xA9646179;       // ©day
    static constexpr XMP_Uns32 kComposer = 0xA9777274;  // ©wrt
    static constexpr XMP_Uns32 kComments = 0xA9636D74;  // ©cmt
    static constexpr XMP_Uns32 kTrack = 0x74726B6E;     // trkn
    static constexpr XMP_Uns32 kDisk = 0x6469736B;      // disk
    static constexpr XMP_Uns32 kTempo = 0x746D706F;     // tmpo
    static constexpr XMP_Uns32 kCopyright = 0x63707274; // cprt
    static constexpr XMP_Uns32 kFancy = 0x2D2D2D2D;     // ----
    static constexpr int kMaxGenreID = 126;

    [[nodiscard]] bool ParseCachedBoxes(const MOOV_Manager& moovMgr);

    [[nodiscard]] bool GetTextValue(XMP_Uns32 id, std::string* text) const;
    void SetTextValue(XMP_Uns32 id, const std::string& text, XMP_Uns16 dataType);
    void DeleteItem(XMP_Uns32 id);
    [[nodiscard]] bool GetDataBuffer(XMP_Uns32 id, std::string* bytes) const;
    void SetDataBuffer(XMP_Uns32 id, const std::string& bytes, XMP_Uns16 dataType);
    [[nodiscard]] bool GetNumericValue(XMP_Uns32 id, XMP_Int64* value, XMP_Uns32 nBytes) const;
    void SetNumericValue(XMP_Uns32 id, XMP_Int64 value, XMP_Uns32 nBytes);

    [[nodiscard]] bool GetGenre(std::string* genre) const;
    void SetGenre(const std::string& genre);
    void RemoveGenre();
    [[nodiscard]] bool GetReleaseDate(XMP_DateTime* date) const;
    void SetReleaseDate(const XMP_DateTime& date);
    [[nodiscard]] bool GetTrackNumber(XMP_Uns16* number) const;
    void SetTrackNumber(XMP_Uns16 number);
    [[nodiscard]] bool GetDiskNumber(XMP_Uns16* number, XMP_Uns16* total) const;
    void SetDiskNumber(XMP_Uns16 number, XMP_Uns16 total);
    [[nodiscard]] bool GetTempo(XMP_Uns16* tempo) const;
    void SetTempo(XMP_Uns16 tempo);

    void UpdateChangedBoxes(MOOV_Manager* moovMgr);

    static XMP_StringPtr GenreName(int id); // 1 to kMaxGenreID

    std::map<XMP_Uns32, PlainBoxInfo> plainBoxes;
    std::map<std::string, FancyBoxInfo> fancyBoxes;
    bool hasChanges = false;
};
