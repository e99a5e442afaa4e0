// The link detector and the link view's segment rectangles over any text: every link found lies inside the
// text, in text order, on whole characters, with a URL; the view keeps a rectangle only for a link of the text,
// inside its laid-out text, and every rectangle's related segments include it.
#include "platform/foundation/text/LinkDetector.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Text.h"
#include "publish/kit/GXLongPressLinkTextView.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool fonts = [] {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        return true;
    }();
    (void)fonts; // registered once for the process
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto links = ns::LinkDetector::linksInString(text);
    const std::size_t length = ns::utf16Length(text);
    std::size_t end = 0;
    for (const auto& link : links) {
        if (link.range.length == 0 || link.range.location < end || link.range.location + link.range.length > length ||
            link.url.empty())
            std::abort();
        if (!ns::utf8OffsetFromUTF16(text, link.range.location) ||
            !ns::utf8OffsetFromUTF16(text, link.range.location + link.range.length))
            std::abort();
        end = link.range.location + link.range.length;
    }
    if (!ns::isValidUTF8(text))
        return 0;

    auto view = GXLongPressLinkTextView::create();
    view->setFont(cg::Font::systemFont(15));
    view->setFrame({0, 0, 240, 400});
    view->setText(text);
    view->calculateLinkTextRects();
    // The answer comes on the main loop; a liveness bound far above a detection's time.
    if (!ns::RunLoop::main().runUntil([&] { return links.empty() || !view->linkRects().empty(); },
                                      std::chrono::seconds(20)))
        std::abort();
    const double height = view->contentSize().height;
    for (const auto& entry : view->linkRects()) {
        const ui::Rect& rect = entry.first;
        const std::string& url = entry.second;
        if (rect.width() <= 0 || rect.height() <= 0 || rect.maxY() > height + 1)
            std::abort();
        if (std::none_of(links.begin(), links.end(), [&](const auto& l) { return l.url == url; }))
            std::abort();
        const auto related = std::find_if(view->linkRelatedRects().begin(), view->linkRelatedRects().end(),
                                          [&](const auto& entry) { return entry.first == rect; });
        if (related == view->linkRelatedRects().end() ||
            std::find(related->second.begin(), related->second.end(), rect) == related->second.end())
            std::abort();
    }
    return 0;
}
