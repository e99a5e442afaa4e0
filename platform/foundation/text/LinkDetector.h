#pragma once

#include "platform/foundation/text/StringEncoding.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// One link found in a text: its place in UTF-16 units and the URL it stands for (a text without a scheme
// gets "http://", an e-mail address "mailto:").
struct LinkMatch {
    UTF16Range range;
    std::string url;
    bool operator==(const LinkMatch&) const = default;
};

// The links of a text, as the platform's link data detector finds them: URLs with a scheme (http, https,
// ftp), "www." hosts, bare hosts under a known top-level domain, and e-mail addresses, by ICU regular
// expressions. Closing punctuation after a link is not part of it. Thread-safe.
class LinkDetector {
public:
    // In text order; none for a text that is not valid UTF-8.
    [[nodiscard]] static std::vector<LinkMatch> linksInString(std::string_view text);
    // Detects on the global background queue and hands the results to `completion` on the main thread.
    static void detectLinks(std::string text, std::function<void(std::vector<LinkMatch>)> completion);
};

} // namespace ns
