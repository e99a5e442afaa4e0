#pragma once

// One box header of an ISO base media file (QuickTime's atoms), read from memory or from a stream with the same
// rules for 32-bit, 64-bit and run-to-the-end sizes; the box types the movie handler recognises.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

class XMP_IO;

namespace ISOMedia {

constexpr XMP_Uns32 FourCC(const char (&code)[5])
{
    return (XMP_Uns32(XMP_Uns8(code[0])) << 24) | (XMP_Uns32(XMP_Uns8(code[1])) << 16) |
           (XMP_Uns32(XMP_Uns8(code[2])) << 8) | XMP_Uns32(XMP_Uns8(code[3]));
}

inline constexpr XMP_Uns32 k_ftyp = FourCC("ftyp");
inline constexpr XMP_Uns32 k_mp41 = FourCC("mp41");
inline constexpr XMP_Uns32 k_mp42 = FourCC("mp42");
inline constexpr XMP_Uns32 k_f4v = FourCC("f4v ");
inline constexpr XMP_Uns32 k_avc1 = FourCC("avc1");
inline constexpr XMP_Uns32 k_qt = FourCC("qt  ");
inline constexpr XMP_Uns32 k_moov = FourCC("moov");
inline constexpr XMP_Uns32 k_mvhd = FourCC("mvhd");
inline constexpr XMP_Uns32 k_udta = FourCC("udta");
inline constexpr XMP_Uns32 k_cprt = FourCC("cprt");
inline constexpr XMP_Uns32 k_uuid = FourCC("uuid");
inline constexpr XMP_Uns32 k_free = FourCC("free");
inline constexpr XMP_Uns32 k_mdat = FourCC("mdat");
inline constexpr XMP_Uns32 k_trak = FourCC("trak");
inline constexpr XMP_Uns32 k_mdia = FourCC("mdia");
inline constexpr XMP_Uns32 k_minf = FourCC("minf");
inline constexpr XMP_Uns32 k_stbl = FourCC("stbl");
inline constexpr XMP_Uns32 k_stco = FourCC("stco");
inline constexpr XMP_Uns32 k_co64 = FourCC("co64");
inline constexpr XMP_Uns32 k_meta = FourCC("meta");
inline constexpr XMP_Uns32 k_ilst = FourCC("ilst");
inline constexpr XMP_Uns32 k_skip = FourCC("skip");
inline constexpr XMP_Uns32 k_wide = FourCC("wide");
inline constexpr XMP_Uns32 k_pnot = FourCC("pnot");
inline constexpr XMP_Uns32 k_XMP_ = FourCC("XMP_");
inline constexpr XMP_Uns32 k_RED1 = FourCC("RED1");
inline constexpr XMP_Uns32 k_RED2 = FourCC("RED2");
inline constexpr XMP_Uns32 k_REDV = FourCC("REDV");

// The extended type of the "uuid" box that carries an XMP packet, as stored.
inline constexpr XMP_Uns8 k_xmpUUID[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                           0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

inline constexpr XMP_Uns64 kMaxMoovSize = 100 * 1024 * 1024;

struct BoxInfo {
    XMP_Uns32 boxType = 0;
    XMP_Uns32 headerSize = 0;
    XMP_Uns64 contentSize = 0;
};

enum class Errors { Quiet, Throw };

// The header at boxPtr of a range ending at boxLimit; answers the pointer just past the box.
const XMP_Uns8* GetBoxInfo(const XMP_Uns8* boxPtr, const XMP_Uns8* boxLimit, BoxInfo* info, Errors errors);

// The header at boxOffset of a stream whose boxes end at boxLimit; answers the offset just past the box. The
// stream is left just after the header.
enum class Seek { ToBox, Here };
XMP_Uns64 GetBoxInfo(XMP_IO* stream, XMP_Uns64 boxOffset, XMP_Uns64 boxLimit, BoxInfo* info, Seek seek, Errors errors);

bool IsKnownBoxType(XMP_Uns32 boxType);

} // namespace ISOMedia
