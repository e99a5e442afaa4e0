#pragma once

#include "platform/graphics/AttributedString.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The texts of the project and work-in-progress info panels, built from the facts and the localised labels alone:
// the paragraphs, the tag and tool links, the bold labels and the link colour.
namespace viewer_info {
inline constexpr const char* kReportLink = "report:true";
inline constexpr const char* kTagPrefix = "tag:";

// The labels of a project's paragraphs and the parts of them set in bold.
struct ProjectLabels {
    std::string created = "Created:", lastEdited = "Last Edited:", about = "About:", tags = "Tags:",
                tools = "Tools Used:";
    std::string createdBold = "Created:", lastEditedBold = "Last Edited:", aboutBold = "About:", tagsBold = "Tags:",
                toolsBold = "Tools Used:";
};

struct ProjectFacts {
    // The dates as shown; none leaves the line out.
    std::optional<std::string> published, modified;
    std::optional<std::string> description;
    std::vector<std::string> tags;
    std::vector<std::string> tools;
    std::map<std::string, std::string> toolURLs;
    bool linkTags = false;  // a tag search answers
    bool linkTools = false; // the host opens links
    bool hostOpensLinks = false;
};

struct WIPLabels {
    std::string created = "Created:", createdBold = "Created:", tags = "Tags:", tagsBold = "Tags:";
    // Each tag after the first, through this format (", %@").
    std::string separator = ", %@";
};

struct WIPFacts {
    std::optional<std::string> created;
    std::vector<std::string> tags;
    bool linkTags = false;
    bool hostOpensLinks = false;
};

// The panels' body text: 13-point grey, wrapped by word.
[[nodiscard]] cg::TextAttributes bodyAttributes();
[[nodiscard]] cg::MutableAttributedString projectInfoText(const ProjectFacts& facts, const ProjectLabels& labels);
[[nodiscard]] cg::MutableAttributedString wipInfoText(const WIPFacts& facts, const WIPLabels& labels);
// The report link's text: the title with "report:true" over all of it.
[[nodiscard]] cg::AttributedString reportText(const std::string& title, bool hostOpensLinks);

// The licence table's row for a code, by its ending, the first match winning; none outside the table.
struct License {
    const char* ending;
    const char* key;
    const char* english;
};
[[nodiscard]] const License* licenseForCode(const std::string& code);

// "a", "a, b", "a, b, c".
[[nodiscard]] std::string joinList(const std::vector<std::string>& items);
// The first byte offset of `needle` in [from, to) of `text`, exact or ASCII-case-insensitive.
[[nodiscard]] std::optional<std::size_t> find(const std::string& text, const std::string& needle, std::size_t from,
                                              std::size_t to, bool caseInsensitive = false);
// What a tag link carries, and the tag a link gives back (none for another link).
[[nodiscard]] std::string tagLink(const std::string& tag);
[[nodiscard]] std::optional<std::string> tagOfLink(const std::string& url);
} // namespace viewer_info
