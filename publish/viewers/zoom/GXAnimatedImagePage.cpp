#include "publish/viewers/zoom/GXAnimatedImagePage.h"

#include <cmath>

namespace {

std::string escapeHTML(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string GXAnimatedImagePage(const std::string& path, double width, double height)
{
    const long w = static_cast<long>(std::trunc(width));
    const long h = static_cast<long>(std::trunc(height));
    return "<html><head><meta name=\"viewport\" content=\"width=" + std::to_string(w) +
           "\" /><style type=\"text/css\">body {margin: 0;}</style></head><body><img src=\"" + escapeHTML(path) +
           "\" width=" + std::to_string(w) + " height=" + std::to_string(h) + " /></body></html>";
}
