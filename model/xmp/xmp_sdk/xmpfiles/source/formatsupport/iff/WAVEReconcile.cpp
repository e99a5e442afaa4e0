/*
 * Carries metadata between the native WAVE blocks and XMP in both directions. Property tables
 * drive the plain one-to-one fields through importNativeToXMP and exportXMPToNative, while
 * keywords, the UMID, the bext version and the cart timers are handled by hand. On import, bext
 * and cart are read first with native priority, then INFO and DISP with a priority that depends on
 * the digest property. On export, the bext, cart and INFO namespaces are removed from the XMP, and
 * this must come after their values have been copied out. Setting ignoreLocalText skips bext and
 * cart both ways.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEReconcile.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEMetadata.h"

#include <cstdio>

namespace IFF_RIFF {

namespace {

// Ties each XMP property to the sub-chunk that stores it, up to the row of nulls. "IKEY" has no
// row because it maps to the items of an array, which import and export split and join themselves.
// "INAM" goes to a property of its own here; its use as a title is a separate fallback in
// importToXMP.
constexpr MetadataPropertyInfo kINFOProperties[] = {
    {kXMP_NS_DM, "artist", FourCC("IART"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_DM, "logComment", FourCC("ICMT"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_DC, "rights", FourCC("ICOP"), kNativeType_StrUTF8, kXMPForm_AltText, false, true, kExport_Always},
    {kXMP_NS_XMP, "CreateDate", FourCC("ICRD"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_DM, "engineer", FourCC("IENG"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_DM, "genre", FourCC("IGNR"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_XMP, "CreatorTool", FourCC("ISFT"), kNativeType_StrUTF8, kXMPForm_Simple, false, true, kExport_Always},
    {kXMP_NS_DC, "source", FourCC("IMED"), kNativeType_StrUTF8, kXMPForm_Simple, false, false, kExport_Always},
    {kXMP_NS_DC, "type", FourCC("ISRF"), kNativeType_StrUTF8, kXMPForm_UnorderedArray, false, false, kExport_Always},
    {kXMP_NS_RIFFINFO, "name", FourCC("INAM"), kNativeType_StrUTF8, kXMPForm_AltText, true, false, kExport_Always},
    {kXMP_NS_RIFFINFO, "archivalLocation", FourCC("IARL"), kNativeType_StrUTF8, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_RIFFINFO, "commissioned", FourCC("ICMS"), kNativeType_StrUTF8, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_RIFFINFO, "product", FourCC("IPRD"), kNativeType_StrUTF8, kXMPForm_Simple, true, false, kExport_Always},
    {kXMP_NS_DC, "description", FourCC("ISBJ"), kNativeType_StrUTF8, kXMPForm_AltText, false, false, kExport_Always},
    {kXMP_NS_RIFFINFO, "source", FourCC("ISRC"), kNativeType_StrUTF8, kXMPForm_Simple, true, false, kExport_Always},
    {kXMP_NS_RIFFINFO, "technician", FourCC("ITCH"), kNativeType_StrUTF8, kXMPForm_Simple, true, false, kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};

// The title's identifier is 0, the same as in the closing row, so the end of the table can't be
// told by identifier.
constexpr MetadataPropertyInfo kDISPProperties[] = {
    {kXMP_NS_DC, "title", DISPMetadata::kTitle, kNativeType_StrUTF8, kXMPForm_AltText, false, true, kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};

// The UMID has no row since it needs converting to and from hex. The version row serves import
// only; exportFromXMP sets that value itself.
constexpr MetadataPropertyInfo kBEXTProperties[] = {
    {kXMP_NS_BWF, "description", BEXTMetadata::kDescription, kNativeType_StrLocal, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_BWF, "originator", BEXTMetadata::kOriginator, kNativeType_StrLocal, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_BWF, "originatorReference", BEXTMetadata::kOriginatorReference, kNativeType_StrLocal, kXMPForm_Simple,
     true, false, kExport_Always},
    {kXMP_NS_BWF, "originationDate", BEXTMetadata::kOriginationDate, kNativeType_StrLocal, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_BWF, "originationTime", BEXTMetadata::kOriginationTime, kNativeType_StrLocal, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_BWF, "timeReference", BEXTMetadata::kTimeReference, kNativeType_Uns64, kXMPForm_Simple, true, false,
     kExport_Always},
    {kXMP_NS_BWF, "version", BEXTMetadata::kVersion, kNativeType_Uns16, kXMPForm_Simple, true, false, kExport_Never},
    {kXMP_NS_BWF, "codingHistory", BEXTMetadata::kCodingHistory, kNativeType_StrLocal, kXMPForm_Simple, true, false,
     kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};

// Shared by the text rows, which differ only in name and identifier. LevelReference is written out
// in full because it is an integer.
#define CART_ROW(name, id)                                                                                             \
    {                                                                                                                  \
        kXMP_NS_AEScart, name, id, kNativeType_StrLocal, kXMPForm_Simple, true, false, kExport_Always                  \
    }
// The post timers are missing here because they form an array of structs, handled by
// ImportPostTimers and ExportPostTimers.
constexpr MetadataPropertyInfo kCartProperties[] = {
    CART_ROW("Version", CartMetadata::kVersion),
    CART_ROW("Title", CartMetadata::kTitle),
    CART_ROW("Artist", CartMetadata::kArtist),
    CART_ROW("CutID", CartMetadata::kCutID),
    CART_ROW("ClientID", CartMetadata::kClientID),
    CART_ROW("Category", CartMetadata::kCategory),
    CART_ROW("Classification", CartMetadata::kClassification),
    CART_ROW("OutCue", CartMetadata::kOutCue),
    CART_ROW("StartDate", CartMetadata::kStartDate),
    CART_ROW("StartTime", CartMetadata::kStartTime),
    CART_ROW("EndDate", CartMetadata::kEndDate),
    CART_ROW("EndTime", CartMetadata::kEndTime),
    CART_ROW("ProducerAppID", CartMetadata::kProducerAppID),
    CART_ROW("ProducerAppVersion", CartMetadata::kProducerAppVersion),
    CART_ROW("UserDef", CartMetadata::kUserDef),
    CART_ROW("URL", CartMetadata::kURL),
    CART_ROW("TagText", CartMetadata::kTagText),
    {kXMP_NS_AEScart, "LevelReference", CartMetadata::kLevelReference, kNativeType_Int32, kXMPForm_Simple, true, false,
     kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};
#undef CART_ROW

void ImportPostTimers(SXMPMeta& xmp, const CartMetadata& cart)
{
    XMP_Uns32 count = 0;
    const CartMetadata::StoredCartTimer* timers =
        cart.getArray<CartMetadata::StoredCartTimer>(CartMetadata::kPostTimer, count);
    // The old array is deleted first, so that the appended items replace it instead of adding to
    // it.
    xmp.DeleteProperty(kXMP_NS_AEScart, "PostTimer");
    xmp.SetProperty(kXMP_NS_AEScart, "PostTimer", nullptr, kXMP_PropArrayIsOrdered);
    for (XMP_Uns32 i = 0; i < count; ++i) {
        xmp.AppendArrayItem(kXMP_NS_AEScart, "PostTimer", kXMP_PropArrayIsOrdered, nullptr, kXMP_PropValueIsStruct);
        std::string item;
        // XMP array positions start at 1, so timer 0 is item 1. The item was appended just before
        // as an empty struct, which gives the two fields below a place to go.
        SXMPUtils::ComposeArrayItemPath(kXMP_NS_AEScart, "PostTimer", XMP_Index(i + 1), &item);
        // Unpacks from the highest byte down, the reverse of stringToFOURCC: 0x41424344 becomes
        // "ABCD". The last 0 ends the string.
        const char usage[5] = {char(timers[i].usage >> 24), char(timers[i].usage >> 16), char(timers[i].usage >> 8),
                               char(timers[i].usage), 0};
        // The largest value, 4294967295, needs ten digits and a NUL, so it fits.
        char value[16];
        std::snprintf(value, sizeof value, "%u", timers[i].value);
        xmp.SetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Usage", usage);
        xmp.SetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Value", value);
    }
}

void ExportPostTimers(CartMetadata& cart, SXMPMeta& xmp)
{
    // A property gone from the XMP removes the native timers, whereas an array of the wrong length
    // leaves them as they were.
    if (!xmp.DoesPropertyExist(kXMP_NS_AEScart, "PostTimer")) {
        cart.deleteValue(CartMetadata::kPostTimer);
        return;
    }
    if (xmp.CountArrayItems(kXMP_NS_AEScart, "PostTimer") != XMP_Index(CartMetadata::kPostTimerCount))
        return;
    CartMetadata::StoredCartTimer timers[CartMetadata::kPostTimerCount];
    XMP_Uns32 visited = 0;
    for (; visited < CartMetadata::kPostTimerCount; ++visited) {
        std::string item;
        SXMPUtils::ComposeArrayItemPath(kXMP_NS_AEScart, "PostTimer", XMP_Index(visited + 1), &item);
        XMP_OptionBits options = 0;
        std::string usage, value;
        // An item that is not a struct, or lacks either field, ends the loop early. The count then
        // stays below eight and the check after the loop discards what was gathered.
        if (!xmp.GetProperty(kXMP_NS_AEScart, item.c_str(), nullptr, &options) || !(options & kXMP_PropValueIsStruct) ||
            !xmp.GetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Usage", &usage, nullptr) ||
            !xmp.GetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Value", &value, nullptr))
            break;
        XMP_Uns32 code = 0;
        // A usage that does not come to four characters leaves the default 0, and the timer is
        // still accepted.
        if (WAVEReconcile::stringToFOURCC(usage, code))
            timers[visited].usage = code;
        if (!value.empty()) {
            // A value that is no number fails the update with the core's conversion error.
            const XMP_Int64 number = SXMPUtils::ConvertToInt64(value);
            // Numbers outside 1 to 4294967295 leave the value at 0 instead of being cut to 32
            // bits.
            if (number >= 1 && number <= XMP_Int64(0xFFFFFFFF))
                timers[visited].value = XMP_Uns32(number);
        }
    }
    // All or nothing: the native timers are replaced only when every one of the eight items could
    // be read.
    if (visited == CartMetadata::kPostTimerCount)
        cart.setArray<CartMetadata::StoredCartTimer>(CartMetadata::kPostTimer, timers, CartMetadata::kPostTimerCount);
}

} // namespace

bool WAVEReconcile::importToXMP(SXMPMeta& outXMP, const MetadataSet& inMetaData)
{
    bool changed = false;
    // Has to be read before the property is deleted below. With a digest present the existing XMP
    // takes priority over INFO and DISP; without one the native values do.
    const bool hadDigest = outXMP.DoesPropertyExist(kXMP_NS_WAV, "NativeDigest");
    const XMPPriority priority = hadDigest ? XMPPriority::XMP : XMPPriority::Native;
    outXMP.DeleteProperty(kXMP_NS_WAV, "NativeDigest");

    if (!ignoreLocalText) {
        if (const BEXTMetadata* bext = inMetaData.get<BEXTMetadata>()) {
            // Native priority is fixed here, whatever the digest said.
            changed |= importNativeToXMP(outXMP, *bext, kBEXTProperties, XMPPriority::Native);
            if (bext->valueExists(BEXTMetadata::kUMID)) {
                XMP_Uns32 count = 0;
                const XMP_Uns8* umid = bext->getArray<XMP_Uns8>(BEXTMetadata::kUMID, count);
                std::string hex;
                // encodeToHexString returns true for a UMID of nothing but zeros, so the negation
                // keeps such a UMID out of the XMP. It reads 64 bytes without asking, hence the
                // test on count.
                if (count >= 64 && !encodeToHexString(umid, hex)) {
                    outXMP.SetProperty(kXMP_NS_BWF, "umid", hex.c_str());
                    changed = true;
                }
            }
        }
        if (const CartMetadata* cart = inMetaData.get<CartMetadata>()) {
            if (cart->valueExists(CartMetadata::kPostTimer)) {
                ImportPostTimers(outXMP, *cart);
                changed = true;
            }
            changed |= importNativeToXMP(outXMP, *cart, kCartProperties, XMPPriority::Native);
        }
    }

    std::string actualLang;
    // Asked before a native title can be written, because the fallback from "INAM" below must not
    // replace a title that the XMP already had.
    const bool hadTitle = outXMP.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &actualLang, nullptr, nullptr);
    const INFOMetadata* info = inMetaData.get<INFOMetadata>();
    if (info) {
        const XMP_Uns32 keywords = FourCC("IKEY");
        if (info->valueExists(keywords)) {
            std::string utf8;
            ReconcileUtils::NativeToUTF8(info->getValue<std::string>(keywords), &utf8);
            // The keywords replace the old list even when the XMP has priority elsewhere. Deleting
            // first keeps old items from mixing with new ones: "jazz; live" ends up as exactly two
            // items.
            outXMP.DeleteProperty(kXMP_NS_DC, "subject");
            SXMPUtils::SeparateArrayItems(&outXMP, kXMP_NS_DC, "subject", kXMP_PropValueIsArray, utf8.c_str());
            changed = true;
        }
        changed |= importNativeToXMP(outXMP, *info, kINFOProperties, priority);
    }
    const DISPMetadata* disp = inMetaData.get<DISPMetadata>();
    // The DISP title comes first. "INAM" supplies the title only when DISP has none and the XMP
    // had none either.
    if (disp && disp->valueExists(DISPMetadata::kTitle)) {
        changed |= importNativeToXMP(outXMP, *disp, kDISPProperties, priority);
    } else if (!hadTitle && info && info->valueExists(FourCC("INAM"))) {
        std::string utf8;
        ReconcileUtils::NativeToUTF8(info->getValue<std::string>(FourCC("INAM")), &utf8);
        outXMP.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", utf8.c_str());
        changed = true;
    }
    return changed;
}

bool WAVEReconcile::exportFromXMP(MetadataSet& outMetaData, SXMPMeta& inXMP)
{
    bool changed = false;
    if (DISPMetadata* disp = outMetaData.get<DISPMetadata>())
        changed |= exportXMPToNative(*disp, inXMP, kDISPProperties);

    if (!ignoreLocalText) {
        if (BEXTMetadata* bext = outMetaData.get<BEXTMetadata>()) {
            // The result is not used, because the UMID and version are still to be set by hand;
            // hasChanged is asked once all of them are done.
            exportXMPToNative(*bext, inXMP, kBEXTProperties);
            std::string umid, bytes;
            if (inXMP.GetProperty(kXMP_NS_BWF, "umid", &umid, nullptr)) {
                // Text that is not valid hex leaves the native UMID untouched, while a missing
                // property deletes it.
                if (decodeFromHexString(umid, bytes))
                    bext->setArray<XMP_Uns8>(BEXTMetadata::kUMID, reinterpret_cast<const XMP_Uns8*>(bytes.data()),
                                             XMP_Uns32(bytes.size()));
            } else {
                bext->deleteValue(BEXTMetadata::kUMID);
            }
            // The XMP decides only whether there is a version; the number stored is 1 whatever the
            // property says.
            if (inXMP.DoesPropertyExist(kXMP_NS_BWF, "version"))
                bext->setValue<XMP_Uns16>(BEXTMetadata::kVersion, 1);
            else
                bext->deleteValue(BEXTMetadata::kVersion);
            // Must follow the reads above, since it wipes the whole namespace. It runs only when a
            // bext object took the values, so otherwise they stay in the XMP.
            SXMPUtils::RemoveProperties(&inXMP, kXMP_NS_BWF, nullptr, kXMPUtil_DoAllProperties);
            changed |= bext->hasChanged();
        }
        if (CartMetadata* cart = outMetaData.get<CartMetadata>()) {
            exportXMPToNative(*cart, inXMP, kCartProperties);
            // Has to run before the removal below, which would take the "PostTimer" array with it
            // and make the timers look deleted.
            ExportPostTimers(*cart, inXMP);
            SXMPUtils::RemoveProperties(&inXMP, kXMP_NS_AEScart, nullptr, kXMPUtil_DoAllProperties);
            changed |= cart->hasChanged();
        }
    }

    if (INFOMetadata* info = outMetaData.get<INFOMetadata>()) {
        exportXMPToNative(*info, inXMP, kINFOProperties);
        if (inXMP.DoesPropertyExist(kXMP_NS_DC, "subject")) {
            std::string joined;
            // Null separators select the toolkit's defaults, so "jazz" and "live" become "jazz;
            // live", a form that the import can split again.
            SXMPUtils::CatenateArrayItems(inXMP, kXMP_NS_DC, "subject", nullptr, nullptr, 0, &joined);
            info->setValue<std::string>(FourCC("IKEY"), joined);
        } else {
            // Without a subject in the XMP the old keywords must go, or the next import would
            // bring them back.
            info->deleteValue(FourCC("IKEY"));
        }
        SXMPUtils::RemoveProperties(&inXMP, kXMP_NS_RIFFINFO, nullptr, kXMPUtil_DoAllProperties);
        changed |= info->hasChanged();
    }
    // With the digest gone, an import of this XMP gives priority to the native values.
    inXMP.DeleteProperty(kXMP_NS_WAV, "NativeDigest");
    return changed;
}

// The result is true when there is nothing worth keeping, that is for a null pointer or 64 zero
// bytes, and not when the conversion worked. The caller must supply at least 64 bytes; the text
// then gets 128 digits, high half of each byte first, so 0xA7 gives "A7".
bool WAVEReconcile::encodeToHexString(const XMP_Uns8* bytes, std::string& text)
{
    text.clear();
    if (!bytes)
        return true;
    bool allZero = true;
    for (int i = 0; i < 64; ++i) {
        text += "0123456789ABCDEF"[bytes[i] >> 4];
        text += "0123456789ABCDEF"[bytes[i] & 15];
        allZero = allZero && bytes[i] == 0;
    }
    return allZero;
}

// Accepts upper-case digits only, in pairs: "4F" gives 4 * 16 + 15 = 79. On failure bytes may
// already hold the pairs before the bad one, so it is usable only when the result is true.
bool WAVEReconcile::decodeFromHexString(const std::string& text, std::string& bytes)
{
    bytes.clear();
    // An odd length is refused up front, which also lets the loop read text[i + 1] without a
    // check.
    if (text.size() & 1)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += char((high << 4) | low);
    }
    return true;
}

// On failure code keeps its old value, and ExportPostTimers relies on this to keep its default.
bool WAVEReconcile::stringToFOURCC(const std::string& text, XMP_Uns32& code)
{
    std::string ascii;
    convertToASCII(text, ascii);
    // The length is tested after the conversion, so it is the ASCII form that must have four
    // characters.
    if (ascii.size() != 4)
        return false;
    // The first character goes into the highest byte, so "ABCD" gives 0x41424344. Going through
    // XMP_Uns8 keeps a negative char from spreading its sign over the higher bytes.
    code = (XMP_Uns32(XMP_Uns8(ascii[0])) << 24) | (XMP_Uns32(XMP_Uns8(ascii[1])) << 16) |
           (XMP_Uns32(XMP_Uns8(ascii[2])) << 8) | XMP_Uns32(XMP_Uns8(ascii[3]));
    return true;
}

} // namespace IFF_RIFF
