/*
 * Lays out a work in progress's facts and link texts in one scrolling column and routes taps on
 * those links to the host. The factory stores the model and both weak delegates, then builds the
 * views once; each later layout repeats the same top-down arithmetic for the new width. Which
 * links exist is settled at build time, while a tap asks the delegates again, since either may
 * have gone by then. The controller only keeps its arguments until its view loads, then passes
 * them to a panel filling that view.
 */
#include "publish/viewers/GXWIPInfoView.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/viewers/GXProjectInfoView.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"

#include <cmath>
#include <cstring>

namespace {

using project_viewer::text;

// Places a text view at y and gives it the height its text needs at the reduced width. The text
// must be set first, since it is what gets measured. The height is rounded up so that a fraction
// does not cut the last line: 40.2 becomes 41.
void wipInfoFitText(ui::TextView& view, double y, double width)
{
    const double w = width - viewer_info::kWidthLess;
    const auto fit = view.sizeThatFits({w, 0});
    view.setFrame({viewer_info::kLeft, y, w, std::ceil(fit.height)});
}

} // namespace

// The frame, the work and both delegates must be in place before the build, which reads all of
// them. The object also has to be owned by a shared pointer by then, because the build calls
// shared_from_this.
std::shared_ptr<GXWIPInfoView> GXWIPInfoView::create(const ui::Rect& frame,
                                                     std::shared_ptr<VoruzaPublishWorkInProgress> wip,
                                                     std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate,
                                                     std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> custom)
{
    auto made = ui::View::make<GXWIPInfoView>();
    made->setFrame(frame);
    made->wip_ = std::move(wip);
    made->delegate_ = std::move(delegate);
    made->customizationDelegate_ = std::move(custom);
    made->buildWIPInfoView();
    return made;
}

void GXWIPInfoView::insertDividerWithFrame(const ui::Rect& frame, ui::View& in)
{
    // The line is recorded in dividers_, the list layoutSubviews empties before it inserts a new
    // one.
    viewer_info::insertDivider(frame, in, dividers_);
}

void GXWIPInfoView::buildWIPInfoView()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    auto self = std::static_pointer_cast<GXWIPInfoView>(shared_from_this());
    auto custom = customizationDelegate();
    // Read once here for the styling of the texts; a tap checks the host again before it opens
    // anything.
    const bool hostOpensLinks = opensLinks(delegate());

    setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_ = ui::ScrollView::create(bounds());
    scrollView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // On a pad the panel leaves the scroll-to-top gesture alone.
    scrollView_->setScrollsToTop(!isPad());
    addSubview(scrollView_);

    wipInfoLabel_ = makeSectionLabel(text("IDS_FOLIVOSDK_WIP_INFO_LABEL", "WORK IN PROGRESS INFO"));
    wipInfoLabel_->setFrame({kLeft, kTitleTop, w, sectionLabelHeight()});
    scrollView_->addSubview(wipInfoLabel_);
    // From here every top is derived from the bottom of the view above, so a change in one height
    // moves all that follows.
    const double dividerY = wipInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);

    // The created line (none for a work without a date), then the tags; the tag list is read once.
    WIPFacts facts;
    if (wip_ && wip_->createdDate)
        facts.created = shortDate(wip_->createdDate);
    if (wip_)
        facts.tags = wip_->tags();
    // Tags become links only for a host that can open a tag search, the same condition the tap
    // handler tests.
    facts.linkTags = custom && custom->implementsOpenWIPsWithTag();
    facts.hostOpensLinks = hostOpensLinks;
    WIPLabels labels;
    labels.created = text("IDS_FOLIVOSDK_WIP_INFO_CREATED_LABEL", "Created:");
    labels.createdBold = text("IDS_FOLIVOSDK_WIP_INFO_CREATED_LABEL_BOLD_TEXT", "Created:");
    labels.tags = text("IDS_FOLIVOSDK_WIP_INFO_TAGS_LABEL", "Tags:");
    labels.tagsBold = text("IDS_FOLIVOSDK_WIP_INFO_TAGS_LABEL_BOLD_TEXT", "Tags:");
    labels.separator = text("IDS_FOLIVOSDK_WIP_INFO_TAGS_SEPARATED_FORMAT", ", %@");
    const auto info = viewer_info::wipInfoText(facts, labels);

    wipInfoText_ = makeTextView(self);
    wipInfoText_->setAttributedText(info);
    // Measured after the text is set, because the height comes from the text.
    wipInfoFitText(*wipInfoText_, dividerY + kTextGap, width);
    scrollView_->addSubview(wipInfoText_);
    double y = wipInfoText_->frame().maxY() + kSectionGap;
    // Needs both a device that can send mail and a host that reports. Otherwise reportLink_ stays
    // null, which is how layoutSubviews knows to leave the row out.
    if (ui::MailComposeViewController::canSendMail() && custom && custom->implementsReportWIP()) {
        reportLink_ = makeTextView(self);
        reportLink_->setAttributedText(
            reportText(text("IDS_FOLIVOSDK_WIP_INFO_REPORT_BUTTON_TITLE", "Report"), hostOpensLinks));
        reportLink_->setFrame({kLeft, y, w, kReportHeight});
        scrollView_->addSubview(reportLink_);
        y = reportLink_->frame().maxY() + kBottomGap;
    }
    // y already includes the gap under the last view, so the content ends with some room. The
    // width equals the visible width, so nothing scrolls sideways.
    scrollView_->setContentSize({scrollView_->bounds().width(), y});
}

// Runs the build's arithmetic again without creating any text view, so the two must be changed
// together or the panel will jump at its first layout.
void GXWIPInfoView::layoutSubviews()
{
    using namespace viewer_info;
    const double width = bounds().width();
    const double w = width - kWidthLess;
    // The old lines leave their parent before the list is cleared; clearing alone would leave one
    // more line on screen after each layout.
    for (const auto& line : dividers_)
        line->removeFromSuperview();
    dividers_.clear();
    wipInfoLabel_->setFrame({kLeft, kTitleTop, w, sectionLabelHeight()});
    const double dividerY = wipInfoLabel_->frame().maxY() + kDividerGap;
    insertDividerWithFrame({kLeft, dividerY, w, 1}, *scrollView_);
    // A new width can wrap the text differently, so its height is measured again before the report
    // link is placed below it.
    wipInfoFitText(*wipInfoText_, dividerY + kTextGap, width);
    double y = wipInfoText_->frame().maxY() + kSectionGap;
    if (reportLink_) {
        reportLink_->setFrame({kLeft, y, w, kReportHeight});
        y = reportLink_->frame().maxY() + kBottomGap;
    }
    scrollView_->setContentSize({scrollView_->bounds().width(), y});
}

// Returns false when the host has handled the link and true to leave it to the text view's own
// handling. The report link is tested first, then ordinary links, so what remains carries the tag
// prefix.
bool GXWIPInfoView::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange)
{
    auto custom = customizationDelegate();
    if (url == viewer_info::kReportLink) {
        if (custom && custom->implementsReportWIP()) {
            custom->reportWIP(wip_);
            return false;
        }
        return true;
    }
    // Searching backwards from position 0 can match only at the start, so this is a "does not
    // start with" test: a prefix found later in the address does not count.
    if (url.rfind(viewer_info::kTagPrefix, 0) != 0) {
        auto host = delegate();
        if (viewer_info::opensLinks(host)) {
            host->openAppURL(std::nullopt, ns::URL::URLWithString(url));
            return false;
        }
        return true;
    }
    if (custom && custom->implementsOpenWIPsWithTag()) {
        // A link from which no tag can be read is passed on as an empty tag.
        custom->openWIPsWithTag(viewer_info::tagOfLink(url).value_or(""));
        return false;
    }
    return true;
}

// Only stores the arguments; the panel needs the view's bounds and so waits for viewDidLoad.
std::shared_ptr<VoruzaPublishWIPInfoController>
VoruzaPublishWIPInfoController::create(std::shared_ptr<VoruzaPublishWorkInProgress> wip,
                                       std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate,
                                       std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customization)
{
    auto info = make<VoruzaPublishWIPInfoController>();
    info->wip_ = std::move(wip);
    info->delegate_ = std::move(delegate);
    info->customizationDelegate_ = std::move(customization);
    return info;
}

void VoruzaPublishWIPInfoController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    viewer_info::setUpInfoScreen(*this, text("IDS_FOLIVOSDK_PROJECT_INFO_TITLE", "Info"));
    infoView_ = GXWIPInfoView::create(view()->bounds(), wip_, delegate_, customizationDelegate_);
    // The panel follows the view's size, and its own layout then refits the texts.
    infoView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(infoView_);
}
