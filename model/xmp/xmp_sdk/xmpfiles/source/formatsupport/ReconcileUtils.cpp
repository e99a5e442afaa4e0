/*
 * Sorts text by byte tests before converting it, so the platform converter sees only text that is
 * not plain ASCII. NativeToUTF8 is the way in for text of unknown encoding: IsUTF8 decides between
 * a plain copy and LocalToUTF8. The Latin-1 pair works byte by byte without the platform. These
 * converters clear their output first, while IOSConvertEncoding appends to what is there.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <string_view>

namespace ReconcileUtils {

bool IsASCII(const void* bytes, size_t length)
{
    const auto* at = static_cast<const XMP_Uns8*>(bytes);
    for (size_t i = 0; i < length; ++i)
        if (at[i] >= 0x80)
            return false;
    return true;
}

// The lead byte's high bits give the sequence length; a continuation byte in lead position matches
// no pattern and fails. Empty input passes.
bool IsUTF8(const void* bytes, size_t length)
{
    const auto* at = static_cast<const XMP_Uns8*>(bytes);
    const XMP_Uns8* end = at + length;
    while (at < end) {
        const XMP_Uns8 lead = *at;
        size_t size = 0;
        if (lead < 0x80)
            size = 1;
        else if ((lead & 0xE0) == 0xC0)
            size = 2;
        else if ((lead & 0xF0) == 0xE0)
            size = 3;
        else if ((lead & 0xF8) == 0xF0)
            size = 4;
        else
            return false;
        // Must come before the loop below, which would otherwise read past the end: E2 82 at the
        // end of the text needs three bytes, has two, and fails.
        if (size_t(end - at) < size)
            return false;
        for (size_t i = 1; i < size; ++i)
            if ((at[i] & 0xC0) != 0x80)
                return false;
        at += size;
    }
    return true;
}

namespace {

// One body for both ways of naming an encoding. A null output is ignored, and null bytes count as
// empty text whatever the length.
template <typename Encoding>
void AppendConverted(Encoding from, Encoding to, const void* bytes, size_t length, std::string* output)
{
    if (!output)
        return;
    const std::optional<std::string> converted =
        ns::convertUntilUnencodable(std::string_view(static_cast<const char*>(bytes), bytes ? length : 0), from, to);
    if (converted)
        output->append(*converted);
}

} // namespace

void IOSConvertEncoding(ns::StringEncoding from, ns::StringEncoding to, const void* bytes, size_t length,
                        std::string* output)
{
    AppendConverted(from, to, bytes, length, output);
}

void IOSConvertEncoding(ns::EncodingNumber from, ns::EncodingNumber to, const void* bytes, size_t length,
                        std::string* output)
{
    AppendConverted(from, to, bytes, length, output);
}

void UTF8ToLocal(const void* bytes, size_t length, std::string* local)
{
    // The bytes must not lie inside the output string, since it is emptied before they are read.
    local->clear();
    if (IsASCII(bytes, length)) {
        local->assign(static_cast<const char*>(bytes), length);
        return;
    }
    IOSConvertEncoding(ns::StringEncoding::UTF8, ns::systemEncoding(), bytes, length, local);
}

void LocalToUTF8(const void* bytes, size_t length, std::string* utf8)
{
    utf8->clear();
    if (IsASCII(bytes, length)) {
        utf8->assign(static_cast<const char*>(bytes), length);
        return;
    }
    IOSConvertEncoding(ns::systemEncoding(), ns::StringEncoding::UTF8, bytes, length, utf8);
}

// Latin-1 covers U+0080 to U+00FF, which UTF-8 writes with the leads C2 and C3 alone. C2 A9 gives
// A9; C3 A9 gives A9 + 40 = E9.
void UTF8ToLatin1(const void* bytes, size_t length, std::string* latin1)
{
    const auto* at = static_cast<const XMP_Uns8*>(bytes);
    const XMP_Uns8* end = at + length;
    latin1->clear();
    latin1->reserve(length);
    // Set while the last thing written was the "(?)" mark, so two euro signs between a and b give
    // "a(?)b".
    bool inBadRun = false;
    while (at < end) {
        const XMP_Uns8 c = *at;
        if (c < 0x80) {
            *latin1 += char(c);
            inBadRun = false;
            ++at;
            continue;
        }
        if (at + 1 == end && c >= 0xC0)
            break; // a lead byte with nothing after it is dropped
        const XMP_Uns8 next = at[1];
        if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            *latin1 += char(c == 0xC2 ? next : next + 0x40);
            inBadRun = false;
            at += 2;
            continue;
        }
        if (!inBadRun)
            *latin1 += "(?)";
        inBadRun = true;
        // Past the whole character: its lead and every continuation byte.
        ++at;
        while (at < end && (*at & 0xC0) == 0x80)
            ++at;
    }
}

void Latin1ToUTF8(const void* bytes, size_t length, std::string* utf8)
{
    const auto* at = static_cast<const XMP_Uns8*>(bytes);
    utf8->clear();
    // Each byte from 80 up takes two, so twice the length is the worst case.
    utf8->reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const XMP_Uns8 c = at[i];
        if (c < 0x80) {
            *utf8 += char(c);
        } else if (c < 0xC0) {
            *utf8 += char(0xC2);
            *utf8 += char(c);
        } else {
            *utf8 += char(0xC3);
            *utf8 += char(c - 0x40);
        }
    }
}

// Input and output must be different strings, as the output is cleared before the input is tested.
void NativeToUTF8(const std::string& input, std::string* output)
{
    output->clear();
    if (IsUTF8(input.data(), input.size())) {
        *output = input;
        return;
    }
    if (!ignoreLocalText)
        LocalToUTF8(input.data(), input.size(), output);
}

} // namespace ReconcileUtils
