/*
 * Drives the core's Unicode conversions, value parsing, path expansion and property edits with
 * arbitrary bytes. checkInput initializes the core once, then gives the raw bytes to checkUnicode
 * and their text form to checkText. Calls that may refuse the input go through refusedOrDone, and
 * require aborts on a broken invariant.
 */
#pragma once

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Shared by the fuzz target and the test suite's run over mutated inputs. The core may refuse any input
// with its own error; anything else, or a broken invariant, aborts.
namespace xmpcore::fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline XMP_Status collect(void* refCon, XMP_StringPtr text, XMP_StringLen size)
{
    static_cast<std::string*>(refCon)->append(text, size);
    return 0;
}

inline std::string dump(const XMPMeta& meta)
{
    std::string out;
    meta.DumpObject(collect, &out);
    return out;
}

// False means the action threw XMP_Error; any other exception passes through to the caller.
template <class F> bool refusedOrDone(F action)
{
    try {
        action();
        return true;
    } catch (const XMP_Error&) {
        return false;
    }
}

inline void checkUnicode(const std::uint8_t* data, std::size_t size)
{
    for (bool bigEndian : {false, true}) {
        std::string utf16, back, again;
        if (refusedOrDone([&] { ToUTF16(data, size, &utf16, bigEndian); })) {
            require(utf16.size() % 2 == 0);
            // The way back runs outside refusedOrDone, so text the core itself produced must
            // convert without an error. The UTF-16 forms are compared, not the input bytes.
            FromUTF16(reinterpret_cast<const UTF16Unit*>(utf16.data()), utf16.size() / 2, &back, bigEndian);
            ToUTF16(reinterpret_cast<const UTF8Unit*>(back.data()), back.size(), &again, bigEndian);
            require(again == utf16);
        }
        std::string utf32;
        if (refusedOrDone([&] { ToUTF32(data, size, &utf32, bigEndian); }))
            require(utf32.size() % 4 == 0);
        // Drops an odd last byte, so 7 bytes become three UTF-16 units.
        std::string aligned(reinterpret_cast<const char*>(data), size & ~std::size_t(1));
        refusedOrDone([&] {
            FromUTF16(reinterpret_cast<const UTF16Unit*>(aligned.data()), aligned.size() / 2, &back, bigEndian);
        });
    }
}

inline void checkText(const std::string& text)
{
    XMP_DateTime date;
    if (refusedOrDone([&] { XMPUtils::ConvertToDate(text.c_str(), &date); })) {
        // One date can be spelled in several ways, so the check compares two formatted results
        // rather than the input: formatting, rereading and formatting again must change nothing.
        std::string first, second;
        XMPUtils::ConvertFromDate(date, &first);
        XMP_DateTime reread;
        XMPUtils::ConvertToDate(first.c_str(), &reread);
        XMPUtils::ConvertFromDate(reread, &second);
        require(first == second);
    }
    refusedOrDone([&] { XMPUtils::ConvertToBool(text.c_str()); });
    refusedOrDone([&] { XMPUtils::ConvertToInt(text.c_str()); });
    refusedOrDone([&] { XMPUtils::ConvertToInt64(text.c_str()); });
    refusedOrDone([&] { XMPUtils::ConvertToFloat(text.c_str()); });

    XMPMeta meta;
    meta.SetProperty(kXMP_NS_DC, "format", "image/png", 0);
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "one", 0);
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "en-US", "Title", 0);
    const std::string before = dump(meta);
    XMP_ExpandedXPath path;
    if (!refusedOrDone([&] { ExpandXPath(kXMP_NS_DC, text.c_str(), &path); }))
        return;
    // A lookup that throws or finds nothing must leave the tree as it was, even when asked to
    // create nodes. The creating pass comes last because its success may change the tree that the
    // saved dump describes.
    for (bool create : {false, true}) {
        XMP_Node* node = nullptr;
        if (!refusedOrDone([&] { node = FindNode(&meta.tree, path, create); }) || !node)
            require(dump(meta) == before);
    }
    refusedOrDone([&] { meta.SetProperty(kXMP_NS_DC, text.c_str(), text.c_str(), 0); });
    refusedOrDone([&] { meta.SetLocalizedText(kXMP_NS_DC, "title", text.c_str(), text.c_str(), text.c_str(), 0); });
    refusedOrDone([&] { meta.DeleteProperty(kXMP_NS_DC, text.c_str()); });
    // Walks the whole tree once more after the edits; the text itself is not needed.
    dump(meta);
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = XMPMeta::Initialize();
    require(started);
    checkUnicode(data, size);
    // Going through c_str() cuts the text at its first zero byte: 'a', 0, 'b' is checked as "a",
    // while checkUnicode sees all three bytes.
    checkText(std::string(reinterpret_cast<const char*>(data), size).c_str());
}

} // namespace xmpcore::fuzz
