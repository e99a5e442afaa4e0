#pragma once

// Where each file format carries its XMP. The maker's names in these carriers are the toolkit's renamed ones
// (the host of XMP_Const.h, reversed), so every offset below derives from the constants, never from numbers
// written out elsewhere.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <cstddef>

namespace XMPCarriers {

// PNG: one iTXt chunk with this keyword, no compression, empty language and translated keyword.
inline constexpr char kPNG_XMPKeyword[] = "XML:com.voruza.xmp";
inline constexpr std::size_t kPNG_XMPKeywordLength = sizeof(kPNG_XMPKeyword) - 1;
// Keyword, its NUL, the compression flag and method, the empty language tag's and translated keyword's NULs.
inline constexpr std::size_t kPNG_XMPHeaderLength = kPNG_XMPKeywordLength + 5;
// Length field and chunk type come first.
inline constexpr std::size_t kPNG_XMPTextOffset = 8 + kPNG_XMPHeaderLength;

// TIFF: the packet is the value of this tag of the primary IFD. Image-resource blocks (PSD, a JPEG's APP13, a
// TIFF's tag 34377): the packet is this resource.
inline constexpr unsigned kTIFF_XMPTag = 700;
inline constexpr unsigned kPSIR_XMPResource = 1060;

// JPEG APP1 segments of XMP: the standard packet after the XMP namespace and its NUL; extended portions after
// their own signature, a 32-character GUID, the full length and the portion's offset (4 bytes each).
inline constexpr char kJPEG_StandardXMPSignature[] = kXMP_NS_XMP;
inline constexpr std::size_t kJPEG_StandardXMPSignatureLength = sizeof(kJPEG_StandardXMPSignature);
inline constexpr char kJPEG_ExtendedXMPSignature[] = kXMP_NS_VoruzaHost "/xmp/extension/";
inline constexpr std::size_t kJPEG_ExtendedXMPSignatureLength = sizeof(kJPEG_ExtendedXMPSignature);
inline constexpr std::size_t kJPEG_ExtendedGUIDLength = 32;
inline constexpr std::size_t kJPEG_ExtendedFullLengthOffset = kJPEG_ExtendedXMPSignatureLength + 32;
inline constexpr std::size_t kJPEG_ExtendedPortionOffsetOffset = kJPEG_ExtendedFullLengthOffset + 4;
inline constexpr std::size_t kJPEG_ExtendedPrefixLength = kJPEG_ExtendedPortionOffsetOffset + 4;
// The Exif APP1 segment (the TIFF stream follows; "Exif\0\xFF" is read too) and the image-resource APP13
// segment, as the Exif standard and the Metadata Working Group publish them.
inline constexpr char kJPEG_ExifSignature[] = "Exif\0\0";
inline constexpr char kJPEG_ExifSignatureAlt[] = "Exif\0\xFF";
inline constexpr std::size_t kJPEG_ExifSignatureLength = 6;
inline constexpr char kJPEG_PSIRSignature[] = "Photoshop 3.0";
inline constexpr std::size_t kJPEG_PSIRSignatureLength = sizeof(kJPEG_PSIRSignature);
// Marker and length take 4 bytes of the 65535 a segment may span.
inline constexpr std::size_t kJPEG_MaxSegmentContent = 65533;
inline constexpr std::size_t kJPEG_MaxExifPart = kJPEG_MaxSegmentContent - kJPEG_ExifSignatureLength;
inline constexpr std::size_t kJPEG_MaxPSIRPart = kJPEG_MaxSegmentContent - kJPEG_PSIRSignatureLength;
inline constexpr std::size_t kJPEG_MaxExtendedPart = 65000;

// PostScript and EPS: the DSC header comment that says which packet is the document's main one.
inline constexpr char kPS_ContainsXMPHint[] = "%VRZ_ContainsXMP:";
inline constexpr std::size_t kPS_ContainsXMPHintLength = sizeof(kPS_ContainsXMPHint) - 1;
static_assert(kPS_ContainsXMPHintLength == 17);

} // namespace XMPCarriers
