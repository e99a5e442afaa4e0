// Any path text through the animated image's page: libxml2's HTML parser reads one img whose source is the
// path itself and no script. A path holding a NUL is cut there, as a C string would carry it.
#include "publish/viewers/zoom/GXAnimatedImagePage.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void walk(xmlNode* node, int& images, int& scripts, std::string& src)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            const std::string name = reinterpret_cast<const char*>(node->name);
            if (name == "img") {
                ++images;
                if (xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("src"))) {
                    src = reinterpret_cast<const char*>(value);
                    xmlFree(value);
                }
            } else if (name == "script") {
                ++scripts;
            }
        }
        walk(node->children, images, scripts, src);
    }
}

// The parser reads the page as UTF-8 and would mend invalid bytes; a path is compared only when it is valid.
// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool validUTF8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        if (i + more >= s.size() + (more == 0 ? 1 : 0)) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xbf)) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string path(reinterpret_cast<const char*>(data), size);
    path = path.substr(0, path.find('\0'));
    // Control characters and carriage returns are normalised by any HTML reader; paths do not hold them.
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return 0;
        }
    }
    if (!validUTF8(path)) {
        return 0;
    }
    const std::string page = GXAnimatedImagePage(path, 320, 180);
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) {
        std::abort();
    }
    int images = 0, scripts = 0;
    std::string src;
    walk(xmlDocGetRootElement(doc), images, scripts, src);
    xmlFreeDoc(doc);
    if (images != 1 || scripts != 0 || src != path) {
        std::abort();
    }
    return 0;
}
