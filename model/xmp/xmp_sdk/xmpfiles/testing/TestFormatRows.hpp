#pragma once

// Handler rows for tests of the registry and the handler bases, under the real codes where the registry's
// choice depends on them:
//   folder "P2  " (0x137F): a clip under CONTENTS/CLIP (either case); owns its file, holds no XMP;
//   normal "JPEG" and "PNG " (their real flags): accept files that start with the format's signature and
//   hold no XMP;
//   normal "TSTB" (0x0267): "TSTB", then content, then at most one block "<XMP" + 4-byte big-endian length +
//   packet + "XMP>", then trailing content; a Basic_MetaHandler, so its block moves to the end on update;
//   owning "TSTX": its check throws a standard exception for paths ending ".throwstd" and an int for paths
//   ending ".throwint", and refuses every other file.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

namespace Common {
class HandlerRegistry;
}

namespace xmpfiles::testing {

constexpr XMP_FileFormat kTestBasicFormat = XMP_FourCC("TSTB");

XMPFiles_LinkedIn RegisterTestFormatRows(Common::HandlerRegistry& registry);

// The rows plus one that takes a code already used, which the registry must refuse.
XMPFiles_LinkedIn RegisterTestFormatRowsTwice(Common::HandlerRegistry& registry);

} // namespace xmpfiles::testing
