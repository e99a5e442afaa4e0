/*
 * Supplies packet texts for the tests: Packet wraps a body such as SmallRDF in header, padding and
 * trailer, and Encode then turns the text into bytes of the wanted character form.
 */
#pragma once

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>

namespace xmpfiletest {

// ASCII text in the given character form; "\uFEFF" is written as "~" in the text and becomes the form's
// byte-order mark.
inline std::string Encode(const std::string& ascii, XMP_Uns8 charForm)
{
    std::string out;
    for (char c : ascii) {
        // Input characters fit one byte, so "A" gives 00 41 in big-endian 16-bit form, while "~"
        // gives FE FF. A literal tilde cannot be expressed.
        const XMP_Uns32 cp = c == '~' ? 0xFEFF : XMP_Uns8(c);
        switch (charForm) {
        case kXMP_Char8Bit:
            if (cp == 0xFEFF)
                out += "\xEF\xBB\xBF";
            else
                out += char(cp);
            break;
        case kXMP_Char16BitBig:
            out += char(cp >> 8);
            out += char(cp & 0xFF);
            break;
        case kXMP_Char16BitLittle:
            out += char(cp & 0xFF);
            out += char(cp >> 8);
            break;
        case kXMP_Char32BitBig:
            out += std::string(2, '\0');
            out += char(cp >> 8);
            out += char(cp & 0xFF);
            break;
        // Handles little-endian UTF-32, and also whatever value has no case above.
        default:
            out += char(cp & 0xFF);
            out += char(cp >> 8);
            out += std::string(2, '\0');
            break;
        }
    }
    return out;
}

// The "~" in the header stays a plain tilde until the result passes through Encode. Padding goes
// between body and trailer, where a packet can grow.
inline std::string Packet(const std::string& body, const std::string& headAttrs = "", char access = 'w',
                          size_t padding = 0, const std::string& begin = "~")
{
    return "<?xpacket begin=\"" + begin + "\" id=\"W5M0MpCehiHzreSzNTczkc9d\"" + headAttrs + "?>" + body +
           std::string(padding, ' ') + "<?xpacket end=\"" + std::string(1, access) + "\"?>";
}

inline const std::string& SmallRDF()
{
    static const std::string rdf = "<x:xmpmeta xmlns:x=\"" kXMP_NS_XMP_Meta "\"><rdf:RDF xmlns:rdf=\"" kXMP_NS_RDF
                                   "\"><rdf:Description rdf:about=\"\" xmlns:dc=\"" kXMP_NS_DC
                                   "\"><dc:format>image/svg+xml</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The static string is built once and outlives its callers' references.
    return rdf;
}

} // namespace xmpfiletest
