/*
 * Builds and lays out a scrolling column of a project's facts, with shared helpers for its titles,
 * text views, dividers and dates. Creation stores the project and the weak delegates first and
 * builds afterwards, because the build reads them to decide which sections exist and which words
 * are links. Layout repeats the build's walk down the column on the views that were made, so a
 * change of spacing or order has to be made in both places. Taps on links come back through the
 * text view delegate method, which sorts them by the form of their URL.
 */
#include "publish/viewers/GXProjectInfoView.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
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

// One line of the same bold 12 font that makeSectionLabel sets. The two must change together, or
// titles no longer fit the frames given to them.
double sectionLabelHeight()
{
    return cg::lineHeight(cg::Font::boldSystemFont(12));
}

// The delegate comes in as a weak pointer because the panel passes itself and also owns the view;
// a strong one would keep both alive.
std::shared_ptr<ui::TextView> makeTextView(const std::weak_ptr<ui::TextViewDelegate>& delegate)
{
    auto view = ui::TextView::create();
    view->setFont(cg::Font::systemFont(13));
    view->setTextColor(ui::Color{56 / 255.0, 56 / 255.0, 56 / 255.0, 1});
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->setEditable(false);
    // With its own scrolling off, the view gets the full height of its text and moves with the
    // scroll view around it.
    view->setScrollEnabled(false);
    // The view keeps a fixed padding inside each line; the inset takes it back so text starts at the frame.
    view->setTextContainerInset({0, -ui::TextView::kLinePadding, 0, -ui::TextView::kLinePadding});
    view->setDelegate(delegate);
    return view;
}

// Records the line as well as showing it, since the list is how a later layout finds the old lines
// to remove. The frame's height is ignored.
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

// Accepts null, which is what a weak host delegate gives once the host is gone.
bool opensLinks(const std::shared_ptr<VoruzaPublishURLDelegate>& delegate)
{
    return delegate && delegate->implementsOpenAppURL();
}

} // namespace viewer_info

namespace {

using project_viewer::text;

// Keeps the order of the tags and skips elements that are not strings. A null array gives an empty
// list.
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
    // Taking 40 off with a left edge of 16 leaves 24 on the right: a panel 320 wide gives text 280
    // wide that ends at 296.
    const double w = width - viewer_info::kWidthLess;
    const auto fit = view.sizeThatFits({w, 0});
    // Rounding up keeps the last line whole: a fitted height of 41.2 becomes 42.
    view.setFrame({viewer_info::kLeft, y, w, std::ceil(fit.height)});
}

} // namespace

// The build needs the object to be owned by a shared pointer already, since it calls
// shared_from_this; that is why it runs here and not in the constructor.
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
        if (const auto* license = viewer_info::licenseForCode(*project.license))
            return text(license->key, license->english);
    if (project.licenseDescription)
        return project.licenseDescription;
    return std::nullopt;
}

void GXProjectInfoView::insertDividerWithFrame(const ui::Rect& frame, ui::View& in)
{
    viewer_info::insertDivider(frame, in, dividers_);
}

// Works downwards, each section placed from the bottom of the one before, with y as the top of the
// next. Optional sections that are skipped leave their members null, and layout relies on that.
void GXProjectInfoView::buildProjectInfoView()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    auto self = std::static_pointer_cast<GXProjectInfoView>(shared_from_this());
    auto host = delegate();
    auto custom = customizationDelegate();
    // Asked once for the text, so the links keep this look for the life of the panel. The tap
    // handler asks again, because the host may have gone by then.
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
    // A title of height h starts at 20, so its line falls at 27 + h and the text below it starts
    // at 39 + h.
    const double dividerY = projInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);

    // The paragraphs; a missing date leaves its line out.
    const auto& project = *project_;
    ProjectFacts facts;
    if (project.publishedOn)
        facts.published = shortDate(project.publishedOn);
    if (project.modifiedOn)
        facts.modified = shortDate(project.modifiedOn);
    facts.description = project.contentDescription;
    facts.tags = infoTagStrings(project.tags);
    facts.tools = project.toolsUsed;
    for (const auto& [tool, url] : project.toolsUsedURLsDict)
        facts.toolURLs.emplace(tool, url.absoluteString());
    facts.linkTags = custom && custom->implementsOpenProjectsWithTag();
    facts.linkTools = hostOpensLinks;
    facts.hostOpensLinks = hostOpensLinks;
    ProjectLabels labels;
    labels.created = text("IDS_FOLIVOSDK_PROJECT_INFO_CREATED_LABEL", "Created:");
    labels.lastEdited = text("IDS_FOLIVOSDK_PROJECT_INFO_LAST_EDITED_LABEL", "Last Edited:");
    labels.about = text("IDS_FOLIVOSDK_PROJECT_INFO_ABOUT_LABEL", "About:");
    labels.tags = text("IDS_FOLIVOSDK_PROJECT_INFO_TAGS_LABEL", "Tags:");
    labels.tools = text("IDS_FOLIVOSDK_PROJECT_INFO_TOOLS_USED_LABEL", "Tools Used:");
    labels.createdBold = text("IDS_FOLIVOSDK_PROJECT_INFO_CREATED_LABEL_BOLD_TEXT", "Created:");
    labels.lastEditedBold = text("IDS_FOLIVOSDK_PROJECT_INFO_LAST_EDITED_LABEL_BOLD_TEXT", "Last Edited:");
    labels.aboutBold = text("IDS_FOLIVOSDK_PROJECT_INFO_ABOUT_LABEL_BOLD_TEXT", "About:");
    labels.tagsBold = text("IDS_FOLIVOSDK_PROJECT_INFO_TAGS_LABEL_BOLD_TEXT", "Tags:");
    labels.toolsBold = text("IDS_FOLIVOSDK_PROJECT_INFO_TOOLS_USED_LABEL_BOLD_TEXT", "Tools Used:");
    const auto info = projectInfoText(facts, labels);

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

    // Both the host's support and the device's ability to send mail are checked only here. Layout
    // later goes by whether the link was made.
    if (custom && custom->implementsReportProject() && ui::MailComposeViewController::canSendMail()) {
        reportLink_ = makeTextView(self);
        reportLink_->setAttributedText(
            reportText(text("IDS_FOLIVOSDK_PROJECT_INFO_REPORT_BUTTON_TITLE", "Report"), hostOpensLinks));
        reportLink_->setFrame({kLeft, y, w, kReportHeight});
        scrollView_->addSubview(reportLink_);
        y = reportLink_->frame().maxY() + kBottomGap;
    }
    // y already includes the gap under the last section: 25 after the info text, 12 after the
    // licence or 16 after the report link. A report link at 300 makes the content 300 + 18 + 16 =
    // 334 high.
    scrollView_->setContentSize({scrollView_->bounds().width(), y});
}

// Needs the build to have run, since the first title, the info text and the scroll view are used
// without a null check.
void GXProjectInfoView::layoutSubviews()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    // The lines must leave the scroll view before the list is emptied. Clearing the list alone
    // would leave them showing, and every layout would add another set.
    for (const auto& line : dividers_)
        line->removeFromSuperview();
    dividers_.clear();
    projInfoLabel_->setFrame({kLeft, kTitleTop, w, sectionLabelHeight()});
    const double dividerY = projInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);
    // A new width wraps the text differently, so its height is measured again and everything below
    // moves with the result.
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

// False means the tap was dealt with here; true leaves the link to the text view's own handling,
// which is also the outcome when the delegate concerned is gone or does not take such links.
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
    // Searching back from position 0 tests only the start of the URL, so an address with the
    // prefix further along still goes to the host as an ordinary link.
    if (url.rfind(viewer_info::kTagPrefix, 0) != 0) {
        auto host = delegate();
        if (viewer_info::opensLinks(host)) {
            host->openAppURL(std::nullopt, ns::URL::URLWithString(url));
            return false;
        }
        return true;
    }
    if (custom && custom->implementsOpenProjectsWithTag()) {
        // A link whose tag cannot be read still opens the search, with an empty tag.
        custom->openProjectsWithTag(viewer_info::tagOfLink(url).value_or(""));
        return false;
    }
    return true;
}
