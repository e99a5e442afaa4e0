#pragma once

// Where each file format carries its XMP. The maker's names in these carriers are the toolkit's renamed ones
// (the host of XMP_Const.h, reversed), so every offset below derives from the constants, never from numbers
// written out elsewhere.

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

} // namespace XMPCarriers
