#pragma once

#include "kit/utils/TWKXMLElement.h"
#include "kit/utils/XDCSVGUtility.h"
#include "platform/foundation/archives/XMLParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// What must hold for any bytes given to the kit's XML readers: no crash, the contour command answers
// exactly once, and a tree that was read writes out again.
namespace kitxmlfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ns::XMLParser parser(ns::Data(data, size));
    if (auto root = TWKXMLDocumentParser::parseInput(parser)) {
        ns::Data out;
        TWKXMLDocumentGenerator::generateOutput(out, *root);
        require(out.length() > 0);
        root->trimmedContents();
        root->intContents();
    }
    ns::dictionaryForXMLData(ns::Data(data, size));
    int answers = 0;
    XDCSVGCommandToXDCPath::execute(
        text,
        [&](std::vector<XDCPathPtr> contours) {
            ++answers;
            for (const auto& c : contours)
                require(c && c->path());
        },
        [](const XDCPathPtr& c, float percent) { require(c && percent >= 0 && percent <= 100); },
        [&](const ns::ErrorPtr& error) {
            ++answers;
            require(error != nullptr);
        });
    require(answers == 1);
    XDCSVGUtility::getUIBezierPathFromString(text.substr(0, 4096));
    XDCSVGUtility::colorWithHex(text.substr(0, 64));
}

} // namespace kitxmlfuzz
