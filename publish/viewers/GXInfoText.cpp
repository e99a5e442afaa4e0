/*
 * Composes each panel text as one plain UTF-8 string and then decorates it by searching that
 * string again. In the project and work-in-progress builders, paragraphs are joined first, links
 * go on next, then bold labels, and the link colour comes last because that pass looks for links
 * already set. Positions travel as byte offsets and become attribute ranges only at the moment an
 * attribute is added. The characters do not change once the attributed text exists, so offsets
 * found earlier stay valid. The licence lookup and the tag link pair share no state with the
 * builders.
 */
#include "publish/viewers/GXInfoText.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Text.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXStringUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace viewer_info {

namespace {

// Tested by ending in this order, the first match winning.
constexpr License kInfoTextLicenses[] = {
    {"no-use", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_NO_USE",
     "No use is allowed without explicit permission from owner."},
    {"by", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY", "Attribution"},
    {"by-nd", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_ND", "Attribution No Derivatives"},
    {"by-nc", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC", "Attribution Non-commercial"},
    {"by-nc-nd", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC_ND", "Attribution Non-commercial No Derivatives"},
    {"by-sa", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_SA", "Attribution Share Alike"},
    {"by-nc-sa", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC_SA", "Attribution Non-commercial Share Alike"},
};

// Sets the attributes over a byte range; a range that does not fall on whole characters is left as it is.
void infoTextAdd(cg::MutableAttributedString& text, const cg::TextAttributes& attributes, std::size_t byteStart,
                 std::size_t byteLength)
{
    // Searches count bytes while attribute ranges count UTF-16 units, so both ends are converted.
    // In "é: a" the "a" is at byte 4 but at unit 3.
    const auto& string = text.string();
    const auto start = ns::utf16OffsetFromUTF8(string, byteStart);
    const auto end = ns::utf16OffsetFromUTF8(string, byteStart + byteLength);
    if (!start || !end || *end < *start)
        return;
    text.addAttributes(attributes, {*start, *end - *start});
}

// Each tag in order from `from` to `to`: a hit gets its link and moves the start past it.
void infoTextLinkTags(cg::MutableAttributedString& text, const std::vector<std::string>& tags, std::size_t from,
                      std::size_t to)
{
    // A copy, so the search does not hold a reference into the text whose attributes are being
    // changed.
    const std::string string = text.string();
    std::size_t start = from;
    for (const auto& tag : tags) {
        // With tags "art" and "art deco" in "Tags: art, art deco", the search starts at 5, hits
        // "art" at 6, moves on to 9 and then finds "art deco" at 11. Without that move a repeated
        // tag would land on its first occurrence again. A miss leaves the start where it was for
        // the next tag.
        const auto hit = find(string, tag, start, to);
        if (!hit)
            continue;
        cg::TextAttributes link;
        link.link = tagLink(tag);
        infoTextAdd(text, link, *hit, tag.size());
        start = *hit + tag.size();
    }
}

void infoTextBold(cg::MutableAttributedString& text, const std::vector<std::string>& bold, double size)
{
    const std::string string = text.string();
    cg::TextAttributes attributes;
    attributes.font = cg::Font::boldSystemFont(size);
    // Each part is looked for from the start of the text and only its first occurrence turns bold.
    // Ignoring ASCII case lets "Created:" match "CREATED:", and since that folding keeps the byte
    // count, the part's own size is also the length of the match.
    for (const auto& part : bold)
        if (auto hit = find(string, part, 0, string.size(), true))
            infoTextAdd(text, attributes, *hit, part.size());
}

// Links in the accent blue only for a host that opens them; else they keep the text's own look.
void infoTextStyleLinks(cg::MutableAttributedString& text, bool hostOpensLinks)
{
    if (!hostOpensLinks)
        return;
    cg::TextAttributes blue;
    blue.foregroundColor = FolivoColor::folivoBlueColor();
    std::size_t at = 0;
    while (at < text.length()) {
        cg::TextRange run;
        // The run is the stretch sharing the attributes at this index. The link is read before the
        // colour is added, and the reference is not used after that change.
        const auto& attributes = text.attributesAtIndex(at, &run);
        if (attributes.link)
            text.addAttributes(blue, run);
        // Moving on by at least one unit keeps the loop finite even if a run comes back empty.
        at = std::max(run.end(), at + 1);
    }
}

std::string infoTextJoin(const std::vector<std::string>& paragraphs)
{
    std::string whole;
    // The blank line goes before each paragraph except the first, so "a" and "b" give "a\n\nb",
    // and an empty list gives an empty string.
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        whole += (i ? "\n\n" : "") + paragraphs[i];
    return whole;
}

} // namespace

cg::TextAttributes bodyAttributes()
{
    cg::TextAttributes attributes;
    attributes.font = cg::Font::systemFont(13);
    // The divisor is a double on purpose: 56 / 255 in integers would be 0 and the text black,
    // where this gives about 0.22.
    attributes.foregroundColor = cg::Color{56 / 255.0, 56 / 255.0, 56 / 255.0, 1};
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = cg::LineBreakMode::ByWordWrapping;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

cg::MutableAttributedString projectInfoText(const ProjectFacts& facts, const ProjectLabels& labels)
{
    std::vector<std::string> paragraphs;
    std::vector<std::string> bold;
    // A paragraph and its bold label are pushed together or not at all, so the bold pass never
    // searches for the label of a paragraph that was left out.
    if (facts.published) {
        paragraphs.push_back(labels.created + " " + *facts.published);
        bold.push_back(labels.createdBold);
    }
    if (facts.modified) {
        paragraphs.push_back(labels.lastEdited + " " + *facts.modified);
        bold.push_back(labels.lastEditedBold);
    }
    // The dereference below relies on this check to report an absent description as blank.
    if (!GXStringUtilities::isWhitespaceAndNewlinesString(facts.description)) {
        paragraphs.push_back(labels.about + " " + *facts.description);
        bold.push_back(labels.aboutBold);
    }
    // Emptiness is tested on the joined text and not on the list, so a list holding a single empty
    // tag also leaves the paragraph out.
    const std::string tags = joinList(facts.tags);
    if (!tags.empty()) {
        paragraphs.push_back(labels.tags + " " + tags);
        bold.push_back(labels.tagsBold);
    }
    const std::string tools = joinList(facts.tools);
    if (!tools.empty()) {
        paragraphs.push_back(labels.tools + " " + tools);
        bold.push_back(labels.toolsBold);
    }
    const std::string whole = infoTextJoin(paragraphs);
    cg::MutableAttributedString text(whole, bodyAttributes());
    // Both searches are exact, so linking needs the bold form to occur literally in the text. When
    // it does not, that list stays unlinked.
    const auto tagsAt = find(whole, labels.tagsBold, 0, whole.size());
    const auto toolsAt = find(whole, labels.toolsBold, 0, whole.size());
    // Tags only after their label and before the tools' label, so a description or a tool never takes their link.
    if (tagsAt && facts.linkTags)
        infoTextLinkTags(text, facts.tags, *tagsAt + labels.tagsBold.size(), toolsAt ? *toolsAt : whole.size());
    if (toolsAt && facts.linkTools) {
        std::size_t start = *toolsAt + labels.toolsBold.size();
        for (const auto& tool : facts.tools) {
            const auto url = facts.toolURLs.find(tool);
            // A tool without an address stays plain and does not move the start, so later tools
            // are still searched from the last linked one.
            if (url == facts.toolURLs.end())
                continue;
            const auto hit = find(whole, tool, start, whole.size());
            if (!hit)
                continue;
            cg::TextAttributes link;
            link.link = url->second;
            infoTextAdd(text, link, *hit, tool.size());
            start = *hit + tool.size();
        }
    }
    infoTextBold(text, bold, 13);
    infoTextStyleLinks(text, facts.hostOpensLinks);
    return text;
}

cg::MutableAttributedString wipInfoText(const WIPFacts& facts, const WIPLabels& labels)
{
    std::vector<std::string> paragraphs;
    std::vector<std::string> bold;
    if (facts.created) {
        paragraphs.push_back(labels.created + " " + *facts.created);
        bold.push_back(labels.createdBold);
    }
    std::string joined;
    // The text between tags follows the localised format here, unlike joinList's fixed comma and
    // space. Linking still works, since it looks for the tags themselves and not for what
    // separates them.
    for (std::size_t i = 0; i < facts.tags.size(); ++i)
        joined += i == 0 ? facts.tags[i] : ns::formatLocalized(labels.separator, ", %@", {facts.tags[i]});
    if (!joined.empty()) {
        paragraphs.push_back(labels.tags + " " + joined);
        bold.push_back(labels.tagsBold);
    }
    const std::string whole = infoTextJoin(paragraphs);
    cg::MutableAttributedString text(whole, bodyAttributes());
    // No tools paragraph follows in this text, so the tag search may run to its end.
    if (const auto tagsAt = find(whole, labels.tagsBold, 0, whole.size()); tagsAt && facts.linkTags)
        infoTextLinkTags(text, facts.tags, *tagsAt + labels.tagsBold.size(), whole.size());
    // Labels are one point larger than the 13-point body here, while projectInfoText sets both at
    // 13.
    infoTextBold(text, bold, 14);
    infoTextStyleLinks(text, facts.hostOpensLinks);
    return text;
}

cg::AttributedString reportText(const std::string& title, bool hostOpensLinks)
{
    cg::MutableAttributedString text(title, bodyAttributes());
    cg::TextAttributes link;
    link.link = kReportLink;
    // The range comes from the attributed text's own length, so it needs no conversion from bytes.
    text.addAttributes(link, {0, text.length()});
    infoTextStyleLinks(text, hostOpensLinks);
    return text;
}

// Returns a pointer into the static table, so the caller must not free it and may keep it.
// "cc-by-nc" passes over "by", because it ends in "nc", and stops at "by-nc".
const License* licenseForCode(const std::string& code)
{
    for (const auto& license : kInfoTextLicenses) {
        const std::string_view ending = license.ending;
        // The size test comes first: for a code shorter than the ending the subtraction would wrap
        // and compare would throw.
        if (code.size() >= ending.size() && code.compare(code.size() - ending.size(), ending.size(), ending) == 0)
            return &license;
    }
    return nullptr;
}

std::string joinList(const std::vector<std::string>& items)
{
    std::string joined;
    // The space goes before an item and the comma after it. Empty items are kept, so "a", "" and
    // "b" give "a, , b".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += " ";
        joined += items[i];
        if (i + 1 < items.size())
            joined += ",";
    }
    return joined;
}

std::optional<std::size_t> find(const std::string& text, const std::string& needle, std::size_t from, std::size_t to,
                                bool caseInsensitive)
{
    // `from > to` is tested before `to - from`, which would wrap otherwise. An empty needle counts
    // as a miss, where std::search would report a hit at the start.
    if (needle.empty() || from > to || to > text.size() || to - from < needle.size())
        return std::nullopt;
    auto same = [caseInsensitive](char a, char b) {
        if (!caseInsensitive)
            return a == b;
        // The casts matter for UTF-8 bytes above 127: std::tolower is undefined for a negative
        // char.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto begin = text.begin() + std::ptrdiff_t(from);
    const auto end = text.begin() + std::ptrdiff_t(to);
    const auto hit = std::search(begin, end, needle.begin(), needle.end(), same);
    if (hit == end)
        return std::nullopt;
    // Measured from the start of the text and not from `from`, so callers can use it as an offset
    // directly.
    return std::size_t(hit - text.begin());
}

std::string tagLink(const std::string& tag)
{
    return std::string(kTagPrefix) + GXStringUtilities::encodeUrlString(tag);
}

std::optional<std::string> tagOfLink(const std::string& url)
{
    // Searching backwards from position 0 tests only the very start, so this is a prefix check;
    // "report:true" gives none.
    if (url.rfind(kTagPrefix, 0) != 0)
        return std::nullopt;
    return GXStringUtilities::decodeUrlString(std::string_view(url).substr(std::strlen(kTagPrefix)));
}

} // namespace viewer_info
