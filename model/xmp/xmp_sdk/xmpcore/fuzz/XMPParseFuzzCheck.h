#pragma once

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Shared by the packet fuzz target and the test suite's run over mutated packets. A packet may be
// refused with the core's own error; a crash, a leak or a broken invariant is a failure.
namespace xmpcore::parsefuzz {

inline void requireAt(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "packet check failed: %s\n", what);
        std::abort();
    }
}
#define require(c) requireAt((c), #c)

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

// The compact form writes simple properties and fields as attributes, ahead of the others, so schemas, properties,
// fields and qualifiers may read back in another order; what each holds, and each array item's place, may not change.
inline std::string unorderedTree(const XMP_Node& node)
{
    const auto counted = [](const std::string& text) { return std::to_string(text.size()) + ':' + text; };
    const auto branches = [](const XMP_NodeOffspring& nodes, bool ordered) {
        std::vector<std::string> each;
        for (const XMP_Node* branch : nodes)
            each.push_back(unorderedTree(*branch));
        if (!ordered)
            std::sort(each.begin(), each.end());
        std::string joined = std::to_string(each.size()) + '(';
        for (const std::string& branch : each)
            joined += branch;
        return joined + ')';
    };
    return counted(node.name) + counted(node.value) + std::to_string(node.options) + branches(node.qualifiers, false) +
           branches(node.children, (node.options & kXMP_PropValueIsArray) != 0);
}

struct Heard {
    int count = 0;
};

inline XMP_Bool countingBridge(XMPMeta_ErrorCallbackProc proc, void* context, XMP_ErrorSeverity severity,
                               XMP_Int32 cause, XMP_StringPtr message)
{
    return proc(context, severity, cause, message) ? 1 : 0;
}

inline void listen(XMPMeta& meta, Heard* heard)
{
    meta.SetErrorCallback(
        countingBridge,
        [](void* context, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) {
            ++static_cast<Heard*>(context)->count;
            return true;
        },
        heard, 0xFFFFFFFFu);
}

// Parses the whole input; true when it gave no error at all.
inline bool parseWhole(XMPMeta& meta, const std::uint8_t* data, std::size_t size)
{
    Heard heard;
    listen(meta, &heard);
    try {
        meta.ParseFromBuffer(reinterpret_cast<const char*>(data), static_cast<XMP_StringLen>(size), 0);
    } catch (const XMP_Error&) {
        require(meta.xmlParser == nullptr);
        return false;
    }
    require(meta.xmlParser == nullptr);
    return heard.count == 0;
}

inline void checkPacket(const std::uint8_t* data, std::size_t size)
{
    XMPMeta::Initialize();

    XMPMeta whole;
    const bool clean = parseWhole(whole, data, size);

    // The same bytes in pieces whose lengths come from the input itself.
    XMPMeta pieces;
    Heard heard;
    listen(pieces, &heard);
    bool piecesDone = true;
    try {
        std::size_t at = 0;
        std::size_t step = size == 0 ? 1 : 1 + data[0] % 23;
        while (at < size) {
            const std::size_t n = step < size - at ? step : size - at;
            pieces.ParseFromBuffer(reinterpret_cast<const char*>(data + at), static_cast<XMP_StringLen>(n),
                                   kXMP_ParseMoreBuffers);
            at += n;
            step = 1 + data[(at * 7) % size] % 23;
        }
        pieces.ParseFromBuffer("", 0, 0);
    } catch (const XMP_Error&) {
        piecesDone = false;
    }
    require(pieces.xmlParser == nullptr);
    if (clean) {
        require(piecesDone);
        require(dump(pieces) == dump(whole));
    }

    // What was read can be written in every form and reads back the same.
    for (XMP_OptionBits options : {0u, 0x40u, 0x80u, 0x2u}) {
        std::string packet;
        try {
            whole.SerializeToBuffer(&packet, options, 0, "", "", 0);
        } catch (const XMP_Error&) {
            continue;
        }
        if (!clean)
            continue;
        XMPMeta again;
        require(parseWhole(again, reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()));
        require(unorderedTree(again.tree) == unorderedTree(whole.tree));
    }
}

#undef require

} // namespace xmpcore::parsefuzz
