#pragma once

#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace xmptest {

struct Notice {
    XMP_ErrorSeverity severity;
    XMP_Int32 id;
    std::string message;
    bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Notice& n)
{
    return os << "(" << int(n.severity) << ", " << n.id << ", \"" << n.message << "\")";
}

inline XMP_Bool NoticeBridge(XMPMeta_ErrorCallbackProc proc, void* context, XMP_ErrorSeverity severity, XMP_Int32 cause,
                             XMP_StringPtr message)
{
    return proc(context, severity, cause, message) ? 1 : 0;
}

// Records every notification and lets the parse go on.
inline void Listen(XMPMeta& meta, std::vector<Notice>* notices)
{
    meta.SetErrorCallback(
        NoticeBridge,
        [](void* context, XMP_ErrorSeverity severity, XMP_Int32 cause, XMP_StringPtr message) {
            static_cast<std::vector<Notice>*>(context)->push_back({severity, cause, message});
            return true;
        },
        notices, 1000000);
}

inline std::string Packet(const std::string& rdfBody, const std::string& extraNS = "")
{
    return "<x:xmpmeta xmlns:x=\"voruza:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:pk=\"http://ns.example.com/packet/\"" +
           extraNS + ">" + rdfBody + "</rdf:RDF></x:xmpmeta>";
}

inline std::string Serialize(XMPMeta& meta, XMP_OptionBits options = 0, XMP_StringLen padding = 0)
{
    std::string out;
    meta.SerializeToBuffer(&out, options, padding, "", "", 0);
    return out;
}

inline void Parse(XMPMeta& meta, const std::string& packet, XMP_OptionBits options = 0)
{
    meta.ParseFromBuffer(packet.data(), static_cast<XMP_StringLen>(packet.size()), options);
}

// A dump's schema blocks, sorted, for trees whose schemas may come in another order.
inline std::vector<std::string> SchemasInOrder(const std::string& dump)
{
    std::vector<std::string> blocks;
    size_t at = 0;
    while (at != std::string::npos) {
        const size_t next = dump.find("\n\n   ", at + 1);
        std::string block = dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
        while (!block.empty() && block.back() == '\n')
            block.pop_back();
        blocks.push_back(block);
        at = next;
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

} // namespace xmptest
