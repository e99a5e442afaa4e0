#include "publish/viewers/GXProjectInfoView.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "publish/base/VoruzaPublishContent.h"
#include "publish/base/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace viewer_info {

std::shared_ptr<ui::Label> makeSectionLabel(const std::string& text)
{
    auto label = ui::Label::create();
    label->setFont(cg::Font::boldSystemFont(12));
    label->setTextColor(FolivoColor::folivoContentDetailColor());
    label->setTextAlignment(cg::TextAlignment::Left);
    label->setBackgroundColor(ui::Color{0, 0, 0, 0});
    label->setText(text);
    return label;
}

double sectionLabelHeight()
{
    return cg::lineHeight(cg::Font::boldSystemFont(12));
}

cg::TextAttributes bodyAttributes()
{
    cg::TextAttributes attributes;
    attributes.font = cg::Font::systemFont(13);
    attributes.foregroundColor = ui::Color{56 / 255.0, 56 / 255.0, 56 / 255.0, 1};
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = cg::LineBreakMode::ByWordWrapping;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

std::shared_ptr<ui::TextView> makeTextView(const std::weak_ptr<ui::TextViewDelegate>& delegate)
{
    auto view = ui::TextView::create();
    view->setFont(cg::Font::systemFont(13));
    view->setTextColor(ui::Color{56 / 255.0, 56 / 255.0, 56 / 255.0, 1});
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->setEditable(false);
    view->setScrollEnabled(false);
    // The view keeps a fixed padding inside each line; the inset takes it back so text starts at the frame.
    view->setTextContainerInset({0, -ui::TextView::kLinePadding, 0, -ui::TextView::kLinePadding});
    view->setDelegate(delegate);
    return view;
}

void styleLinks(cg::MutableAttributedString& text, bool hostOpensLinks)
{
    if (!hostOpensLinks)
        return;
    cg::TextAttributes blue;
    blue.foregroundColor = FolivoColor::folivoBlueColor();
    std::size_t at = 0;
    while (at < text.length()) {
        cg::TextRange run;
        const auto& attributes = text.attributesAtIndex(at, &run);
        if (attributes.link)
            text.addAttributes(blue, run);
        at = std::max(run.end(), at + 1);
    }
}

void insertDivider(const ui::Rect& frame, ui::View& in, std::vector<std::shared_ptr<ui::View>>& dividers)
{
    auto line = ui::View::create({frame.minX(), frame.minY(), frame.width(), 1});
    line->setBackgroundColor(ui::Color{195 / 255.0, 200 / 255.0, 209 / 255.0, 1});
    in.addSubview(line);
    dividers.push_back(line);
}

std::string shortDate(const std::optional<ns::Date>& date)
{
    if (!date)
        return {};
    ns::DateFormatter formatter;
    formatter.setDateStyle(ns::DateFormatter::Style::Short);
    formatter.setTimeStyle(ns::DateFormatter::Style::None);
    return formatter.stringFromDate(*date);
}

std::string joinList(const std::vector<std::string>& items)
{
    std::string joined;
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
    if (needle.empty() || from > to || to > text.size() || to - from < needle.size())
        return std::nullopt;
    auto same = [caseInsensitive](char a, char b) {
        if (!caseInsensitive)
            return a == b;
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto begin = text.begin() + std::ptrdiff_t(from);
    const auto end = text.begin() + std::ptrdiff_t(to);
    const auto hit = std::search(begin, end, needle.begin(), needle.end(), same);
    if (hit == end)
        return std::nullopt;
    return std::size_t(hit - text.begin());
}

void addAttributes(cg::MutableAttributedString& text, const cg::TextAttributes& attributes, std::size_t byteStart,
                   std::size_t byteLength)
{
    const auto& string = text.string();
    const auto start = ns::utf16OffsetFromUTF8(string, byteStart);
    const auto end = ns::utf16OffsetFromUTF8(string, byteStart + byteLength);
    // A hit always starts and ends on a whole character of valid text; anything else is left plain.
    if (!start || !end || *end < *start)
        return;
    text.addAttributes(attributes, {*start, *end - *start});
}

void linkTags(cg::MutableAttributedString& text, const std::vector<std::string>& tags, std::size_t from, std::size_t to)
{
    const std::string string = text.string();
    std::size_t start = from;
    for (const auto& tag : tags) {
        const auto hit = find(string, tag, start, to);
        if (!hit)
            continue;
        cg::TextAttributes link;
        link.link = std::string(kTagPrefix) + GXStringUtilities::encodeUrlString(tag);
        addAttributes(text, link, *hit, tag.size());
        start = *hit + tag.size();
    }
}

void boldTexts(cg::MutableAttributedString& text, const std::vector<std::string>& bold, double size)
{
    const std::string string = text.string();
    cg::TextAttributes attributes;
    attributes.font = cg::Font::boldSystemFont(size);
    for (const auto& part : bold)
        if (auto hit = find(string, part, 0, string.size(), true))
            addAttributes(text, attributes, *hit, part.size());
}

cg::AttributedString reportText(const std::string& title, bool hostOpensLinks)
{
    cg::MutableAttributedString text(title, bodyAttributes());
    cg::TextAttributes link;
    link.link = kReportLink;
    text.addAttributes(link, {0, text.length()});
    styleLinks(text, hostOpensLinks);
    return text;
}

bool opensLinks(const std::shared_ptr<VoruzaPublishURLDelegate>& delegate)
{
    return delegate && delegate->implementsOpenAppURL();
}

} // namespace viewer_info

namespace {

using project_viewer::text;

struct InfoLicense {
    const char* ending;
    const char* key;
    const char* english;
};

// Tested by ending in this order, the first match winning.
constexpr InfoLicense kInfoLicenses[] = {
    {"no-use", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_NO_USE",
     "No use is allowed without explicit permission from owner."},
    {"by", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY", "Attribution"},
    {"by-nd", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_ND", "Attribution No Derivatives"},
    {"by-nc", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC", "Attribution Non-commercial"},
    {"by-nc-nd", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC_ND", "Attribution Non-commercial No Derivatives"},
    {"by-sa", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_SA", "Attribution Share Alike"},
    {"by-nc-sa", "IDS_FOLIVOSDK_PROJECT_INFO_LICENSE_CC_BY_NC_SA", "Attribution Non-commercial Share Alike"},
};

bool infoEndsWith(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::vector<std::string> infoTagStrings(const ns::ArrayPtr& tags)
{
    std::vector<std::string> strings;
    if (!tags)
        return strings;
    for (std::size_t i = 0; i < tags->count(); ++i)
        if (const auto* tag = tags->objectAtIndex(i).string())
            strings.push_back(*tag);
    return strings;
}

// Sized to fit, its height rounded up, at (16, y) and the panel's text width.
void infoFitText(ui::TextView& view, double y, double width)
{
    const double w = width - viewer_info::kWidthLess;
    const auto fit = view.sizeThatFits({w, 0});
    view.setFrame({viewer_info::kLeft, y, w, std::ceil(fit.height)});
}

} // namespace

std::shared_ptr<GXProjectInfoView>
GXProjectInfoView::create(const ui::Rect& frame, std::shared_ptr<VoruzaPublishProject> project,
                          std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
                          std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate)
{
    auto made = ui::View::make<GXProjectInfoView>();
    made->setFrame(frame);
    made->project_ = std::move(project);
    made->delegate_ = std::move(delegate);
    made->customizationDelegate_ = std::move(customizationDelegate);
    made->buildProjectInfoView();
    return made;
}

std::optional<std::string> GXProjectInfoView::licenseText(const VoruzaPublishProject& project)
{
    if (project.license)
        for (const auto& license : kInfoLicenses)
            if (infoEndsWith(*project.license, license.ending))
                return text(license.key, license.english);
    if (project.licenseDescription)
        return project.licenseDescription;
    return std::nullopt;
}

void GXProjectInfoView::insertDividerWithFrame(const ui::Rect& frame, ui::View& in)
{
    viewer_info::insertDivider(frame, in, dividers_);
}

void GXProjectInfoView::buildProjectInfoView()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    auto self = std::static_pointer_cast<GXProjectInfoView>(shared_from_this());
    auto host = delegate();
    auto custom = customizationDelegate();
    const bool hostOpensLinks = opensLinks(host);

    setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_ = ui::ScrollView::create(bounds());
    scrollView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    scrollView_->setScrollsToTop(!isPad());
    addSubview(scrollView_);

    projInfoLabel_ = makeSectionLabel(text("IDS_FOLIVOSDK_PROJECT_INFO_LABEL", "PROJECT INFO"));
    projInfoLabel_->setFrame({kLeft, kTitleTop, w, sectionLabelHeight()});
    scrollView_->addSubview(projInfoLabel_);
    const double dividerY = projInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);

    // The paragraphs; a missing date leaves its line out.
    std::vector<std::string> paragraphs;
    std::vector<std::string> bold;
    const auto& project = *project_;
    if (project.publishedOn) {
        paragraphs.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_CREATED_LABEL", "Created:") + " " +
                             shortDate(project.publishedOn));
        bold.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_CREATED_LABEL_BOLD_TEXT", "Created:"));
    }
    if (project.modifiedOn) {
        paragraphs.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_LAST_EDITED_LABEL", "Last Edited:") + " " +
                             shortDate(project.modifiedOn));
        bold.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_LAST_EDITED_LABEL_BOLD_TEXT", "Last Edited:"));
    }
    if (!GXStringUtilities::isWhitespaceAndNewlinesString(project.contentDescription)) {
        paragraphs.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_ABOUT_LABEL", "About:") + " " +
                             *project.contentDescription);
        bold.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_ABOUT_LABEL_BOLD_TEXT", "About:"));
    }
    const auto tags = infoTagStrings(project.tags);
    const std::string joinedTags = joinList(tags);
    if (VoruzaPublishIsStringWithAnyText(ns::Value(joinedTags))) {
        paragraphs.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_TAGS_LABEL", "Tags:") + " " + joinedTags);
        bold.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_TAGS_LABEL_BOLD_TEXT", "Tags:"));
    }
    const std::string joinedTools = joinList(project.toolsUsed);
    if (VoruzaPublishIsStringWithAnyText(ns::Value(joinedTools)))
        paragraphs.push_back(text("IDS_FOLIVOSDK_PROJECT_INFO_TOOLS_USED_LABEL", "Tools Used:") + " " + joinedTools);
    const std::string toolsBold = text("IDS_FOLIVOSDK_PROJECT_INFO_TOOLS_USED_LABEL_BOLD_TEXT", "Tools Used:");
    bold.push_back(toolsBold);
    std::string whole;
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        whole += (i ? "\n\n" : "") + paragraphs[i];

    cg::MutableAttributedString info(whole, bodyAttributes());
    const std::string tagsBold = text("IDS_FOLIVOSDK_PROJECT_INFO_TAGS_LABEL_BOLD_TEXT", "Tags:");
    const auto tagsAt = find(whole, tagsBold, 0, whole.size());
    const auto toolsAt = find(whole, toolsBold, 0, whole.size());
    if (tagsAt && custom && custom->implementsOpenProjectsWithTag())
        linkTags(info, tags, *tagsAt + tagsBold.size(), toolsAt ? *toolsAt : whole.size());
    if (toolsAt && hostOpensLinks) {
        std::size_t start = *toolsAt + toolsBold.size();
        for (const auto& tool : project.toolsUsed) {
            const auto url = project.toolsUsedURLsDict.find(tool);
            if (url == project.toolsUsedURLsDict.end())
                continue;
            const auto hit = find(whole, tool, start, whole.size());
            if (!hit)
                continue;
            cg::TextAttributes link;
            link.link = url->second.absoluteString();
            addAttributes(info, link, *hit, tool.size());
            start = *hit + tool.size();
        }
    }
    boldTexts(info, bold, 13);
    styleLinks(info, hostOpensLinks);

    projInfoText_ = makeTextView(self);
    projInfoText_->setAttributedText(info);
    infoFitText(*projInfoText_, dividerY + kTextGap, width);
    scrollView_->addSubview(projInfoText_);
    double y = projInfoText_->frame().maxY() + kSectionGap;

    if (const auto license = licenseText(project)) {
        copyrightLabel_ = makeSectionLabel(text("IDS_FOLIVOSDK_PROJECT_INFO_COPYRIGHT_LABEL", "COPYRIGHT INFO"));
        copyrightLabel_->setFrame({kLeft, y, w, sectionLabelHeight()});
        scrollView_->addSubview(copyrightLabel_);
        const double line = copyrightLabel_->frame().maxY() + kDividerGap;
        insertDividerWithFrame({kLeft, line, w, 1}, *scrollView_);
        copyrightText_ = makeTextView(self);
        copyrightText_->setAttributedText(cg::AttributedString(*license, bodyAttributes()));
        infoFitText(*copyrightText_, line + kTextGap, width);
        scrollView_->addSubview(copyrightText_);
        y = copyrightText_->frame().maxY() + kTextGap;
    }

    if (custom && custom->implementsReportProject() && ui::MailComposeViewController::canSendMail()) {
        reportLink_ = makeTextView(self);
        reportLink_->setAttributedText(
            reportText(text("IDS_FOLIVOSDK_PROJECT_INFO_REPORT_BUTTON_TITLE", "Report"), hostOpensLinks));
        reportLink_->setFrame({kLeft, y, w, kReportHeight});
        scrollView_->addSubview(reportLink_);
        y = reportLink_->frame().maxY() + kBottomGap;
    }
    scrollView_->setContentSize({scrollView_->bounds().width(), y});
}

void GXProjectInfoView::layoutSubviews()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    for (const auto& line : dividers_)
        line->removeFromSuperview();
    dividers_.clear();
    projInfoLabel_->setFrame({kLeft, kTitleTop, w, sectionLabelHeight()});
    const double dividerY = projInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);
    infoFitText(*projInfoText_, dividerY + kTextGap, width);
    double y = projInfoText_->frame().maxY() + kSectionGap;
    if (copyrightLabel_) {
        copyrightLabel_->setFrame({kLeft, y, w, sectionLabelHeight()});
        const double line = copyrightLabel_->frame().maxY() + kDividerGap;
        insertDividerWithFrame({kLeft, line, w, 1}, *scrollView_);
        infoFitText(*copyrightText_, line + kTextGap, width);
        y = copyrightText_->frame().maxY() + kTextGap;
    }
    if (reportLink_) {
        reportLink_->setFrame({kLeft, y, w, kReportHeight});
        y = reportLink_->frame().maxY() + kBottomGap;
    }
    scrollView_->setContentSize({scrollView_->bounds().width(), y});
}

bool GXProjectInfoView::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange)
{
    auto custom = customizationDelegate();
    if (url == viewer_info::kReportLink) {
        if (custom && custom->implementsReportProject()) {
            custom->reportProject(project_);
            return false;
        }
        return true;
    }
    if (url.rfind(viewer_info::kTagPrefix, 0) != 0) {
        auto host = delegate();
        if (viewer_info::opensLinks(host)) {
            host->openAppURL(std::nullopt, ns::URL::URLWithString(url));
            return false;
        }
        return true;
    }
    if (custom && custom->implementsOpenProjectsWithTag()) {
        custom->openProjectsWithTag(
            GXStringUtilities::decodeUrlString(std::string_view(url).substr(std::strlen(viewer_info::kTagPrefix))));
        return false;
    }
    return true;
}
