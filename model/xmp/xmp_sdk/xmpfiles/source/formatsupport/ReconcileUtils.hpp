#pragma once

// Text tests and conversions between UTF-8, Latin-1 and the device's 8-bit encoding, for every handler that
// reconciles native text with XMP.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "platform/foundation/text/StringEncoding.h"

#include <string>

namespace ReconcileUtils {

[[nodiscard]] bool IsASCII(const void* bytes, size_t length);
// Overlong forms and encoded surrogates pass; only the shape of each sequence is checked.
[[nodiscard]] bool IsUTF8(const void* bytes, size_t length);

void UTF8ToLocal(const void* bytes, size_t length, std::string* local);
void LocalToUTF8(const void* bytes, size_t length, std::string* utf8);
// Characters past U+00FF become "(?)", once for a run of them.
void UTF8ToLatin1(const void* bytes, size_t length, std::string* latin1);
void Latin1ToUTF8(const void* bytes, size_t length, std::string* utf8);
// UTF-8 as it is, else from the device's encoding; nothing for non-UTF-8 text under ignoreLocalText.
void NativeToUTF8(const std::string& input, std::string* output);

// Appends the bytes in the destination encoding, ending before the first character it cannot hold; appends
// nothing when the bytes are not valid in the source encoding.
void IOSConvertEncoding(ns::StringEncoding from, ns::StringEncoding to, const void* bytes, size_t length,
                        std::string* output);
// The same by the platform's encoding numbers; nothing when either has no converter here.
void IOSConvertEncoding(ns::EncodingNumber from, ns::EncodingNumber to, const void* bytes, size_t length,
                        std::string* output);

} // namespace ReconcileUtils
