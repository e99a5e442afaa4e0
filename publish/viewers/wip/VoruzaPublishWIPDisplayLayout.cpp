// The work-in-progress viewer's table header: the floating header, the strip of revision images (one page per
// revision, the neighbours peeking at the sides, images cached by path), the details area with the
// description, date, footer and separator, the comment bar in its unlocked home, and their layout passes.
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

#include <algorithm>
#include <cmath>

namespace {

using project_viewer::text;

constexpr double kWipLayoutMargin = 12;
constexpr double kWipLayoutHeadingHeight = 18;
constexpr double kWipLayoutDateHeight = 16;
constexpr double kWipLayoutFooterGap = 20;
// In landscape, layoutWIPFooterView takes this off the host's minimum component height when
// commenting is allowed, and kWipLayoutBareAllowance when it is not.
constexpr double kWipLayoutFormAllowance = 116;
constexpr double kWipLayoutBareAllowance = 55;
constexpr double kWipLayoutCentring = 0.3;
constexpr double kWipLayoutFieldTop = 11;
// Taken off the inset view's width to size the text field. The Post button starts where the field
// ends, so an inset 296 wide gives a field of 245 and a button running from 245 to 309, over the
// form's right margin.
constexpr double kWipLayoutFieldAllowance = 51;
constexpr double kWipLayoutPostWidth = 64;

// Takes a level from 0 to 255 for all three channels and returns an opaque colour, so 51 becomes
// 0.2 in each.
ui::Color wipLayoutGrey(double level)
{
    return ui::Color{level / 255.0, level / 255.0, level / 255.0, 1};
}

// One device pixel expressed in points: a scale of 2 gives 0.5. A scale of zero or less falls back
// to one point, which avoids a division by zero.
double wipLayoutHairline()
{
    const double scale = ui::Screen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

// The end-editing tap runs beside every other recogniser: the tapped view still gets its tap.
class WipLayoutAlongside : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }
};

} // namespace

// Built once per viewer.

void VoruzaPublishWIPDisplayViewController::createHeaderSkeleton()
{
    // Needs a loaded view, because it reads the view's width. The views start with no height and
    // get their real frames from layoutPass. The order of the addSubview calls is the drawing
    // order: the background lies lowest, then the band, then the strip of images.
    const double width = view()->bounds().width();
    tableHeaderView_ = ui::View::create({0, 0, width, 0});
    tableHeaderView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    tableHeaderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The strip and its pager both leave clipping off, so the header is the view that cuts the
    // images off at its own edges.
    tableHeaderView_->setClipsToBounds(true);
    tableHeaderBgView_ = ui::View::create({0, 0, width, 0});
    tableHeaderBgView_->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    tableHeaderBgView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tableHeaderView_->addSubview(tableHeaderBgView_);
    revisionsScrollViewBgView_ = ui::View::create({0, 0, width, 0});
    revisionsScrollViewBgView_->setBackgroundColor(FolivoColor::folivoBackgroundColor());
    revisionsScrollViewBgView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tableHeaderView_->addSubview(revisionsScrollViewBgView_);
    revisionsScrollView_ = GXWIPScrollView::create({0, 0, width, 0});
    revisionsScrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    revisionsScrollView_->setClipsToBounds(false);
    auto& pager = revisionsScrollView_->scrollView();
    // Neighbouring pages lie outside the pager's own frame. They can peek in at the sides only
    // while clipping is off both here and on the strip around it.
    pager->setClipsToBounds(false);
    pager->setScrollEnabled(true);
    pager->setExclusiveTouch(true);
    pager->setDelaysContentTouches(false);
    // A tap on the status bar scrolls to the top only when a single scroll view on screen accepts
    // it, so the pager steps aside for the table.
    pager->setScrollsToTop(false);
    // The controller reaches its ScrollViewDelegate base by way of TableViewDelegate, so the pager
    // reports to the same scroll callbacks that a table delegate offers. Code in those callbacks
    // has to allow for the pager as a sender.
    std::shared_ptr<ui::ScrollViewDelegate> listener = std::static_pointer_cast<ui::TableViewDelegate>(
        std::static_pointer_cast<VoruzaPublishWIPDisplayViewController>(shared_from_this()));
    pager->setDelegate(listener);
    tableHeaderView_->addSubview(revisionsScrollView_);
}

// Built at each set-up.

void VoruzaPublishWIPDisplayViewController::createWIPHeaderView()
{
    // Without a customization delegate the method returns before touching anything, so an earlier
    // header stays as it was. With one, the old header and its content are removed before the host
    // is asked for new content.
    auto custom = customizationDelegate();
    if (!custom)
        return;
    if (wipHeaderView_)
        wipHeaderView_->removeFromSuperview();
    if (wipHeaderViewContent_)
        wipHeaderViewContent_->removeFromSuperview();
    // Cleared before the host answers, so a host that returns no content leaves wipHeaderView_
    // null. layoutPass reads that as a header of height zero and starts the image band at the top.
    wipHeaderView_ = nullptr;
    wipHeaderViewContent_ = custom->wipHeaderView(wip_, delegate());
    if (!wipHeaderViewContent_)
        return;
    wipHeaderView_ = ui::View::create({0, 0, view()->bounds().width(), 0});
    wipHeaderView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    wipHeaderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    wipHeaderView_->addSubview(wipHeaderViewContent_);
    // The header is a child of the table itself and not of tableHeaderView_, so it can be
    // positioned apart from the content that scrolls. The price is that layoutPass must push the
    // band down by the header's height.
    tableView()->addSubview(wipHeaderView_);
}

// Rebuilds one container per revision but takes image views out of wipImagesDict_ where the key is
// known, so a refetch shows pictures that are already loaded. Two lists come out of it:
// wipImagesArray_ holds views in the order they were first created, while revisionImages_ holds
// the views of this build in revision order and is the one that layout walks.
void VoruzaPublishWIPDisplayViewController::createRevisionsScrollViewContent()
{
    auto& pager = revisionsScrollView_->scrollView();
    GXViewUtilities::removeAllSubviewsFromView(*pager);
    // The size is part of the request for a path. If the host's size or the view's width changes
    // between builds, a revision may answer with another path and so get another view.
    const ui::Size size = revisionImageSize();
    auto self = std::static_pointer_cast<VoruzaPublishWIPDisplayViewController>(shared_from_this());
    auto custom = customizationDelegate();
    std::vector<std::shared_ptr<GXZoomableImageView>> built;
    // Two revisions showing one path each get a view; the download is shared through the image cache.
    std::map<std::string, int> usedInThisBuild;
    // With no work the loop runs over an empty list, which leaves the pager cleared and
    // revisionImages_ empty.
    for (const auto& revision : wip_ ? wip_->revisions : std::vector<VoruzaPublishWIPRevisionPtr>{}) {
        auto container = ui::View::create();
        container->setBackgroundColor(FolivoColor::folivoBackgroundColor());
        const std::string path =
            revision ? revision->imagePathConstrainedToSize({size.width, size.height}).value_or("") : "";
        // The count before the increment tells repeats apart. Paths a, a, b give the keys a, a#1,
        // b, so the second page gets its own view; one view shared by both could sit in only one
        // container. A null revision has the empty path and is counted the same way.
        const int use = usedInThisBuild[path]++;
        const std::string key = use == 0 ? path : path + "#" + std::to_string(use);
        std::shared_ptr<GXZoomableImageView> image;
        if (auto found = wipImagesDict_.find(key); found != wipImagesDict_.end()) {
            image = found->second;
        } else {
            image = GXZoomableImageView::create();
            // The view goes into the array and the dictionary together.
            // indexForCurrentImageInZoomableImageView finds a view in the dictionary and then
            // searches for it in the array, so an entry in one alone would break that lookup.
            wipImagesArray_.push_back(image);
            wipImagesDict_[key] = image;
        }
        // These settings are applied to reused views as well as new ones, so a change of colours
        // or of the zoom delegate takes effect at the next build.
        image->setShowsLoadingIndicator(true);
        image->setLoadingColor(FolivoColor::folivoBackgroundColor());
        image->setBackgroundColor(ui::Color{0, 0, 0, 0});
        image->setUserInteractionEnabled(true);
        image->setZoomDataSource(std::static_pointer_cast<GXZoomableImageViewDataSource>(self));
        image->setZoomDelegate(zoomDelegate_);
        // Zooming is on only if the zoom delegate is still alive at this moment, since
        // zoomDelegate_ is a weak reference.
        image->setZoomable(zoomDelegate_.lock() != nullptr);
        image->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
        // A known path keeps its loaded image: the view starts nothing for the path it already has.
        image->setUrlPath(path);
        if (custom)
            custom->wipViewAddedForImage(image);
        container->addSubview(image);
        pager->addSubview(container);
        built.push_back(image);
    }
    // Replaced in one step after the loop, so the list has exactly one entry for each page just
    // added to the pager.
    revisionImages_ = std::move(built);
}

// Rebuilds the whole area at each set-up. Removing the old wrapper takes its labels, separator and
// footer off the screen with it. It must run before createAddCommentForm, which adds the bar to
// the new wrapper, and before updateDescriptionAndDate, which writes into the new labels.
void VoruzaPublishWIPDisplayViewController::createDetailsArea()
{
    if (detailsWrapperView_)
        detailsWrapperView_->removeFromSuperview();
    detailsWrapperView_ = ui::View::create();
    detailsWrapperView_->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    detailsWrapperView_->layer()->setMasksToBounds(false);
    // Both side margins flex, so the wrapper keeps its width and stays centred while the header is
    // resized, until the next layout pass sets an exact frame.
    detailsWrapperView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                             ui::ViewAutoresizingFlexibleRightMargin);
    tableHeaderView_->addSubview(detailsWrapperView_);

    descriptionHeaderLabel_ = ui::Label::create();
    descriptionHeaderLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    descriptionHeaderLabel_->setText(text("IDS_FOLIVOSDK_WIP_DESCRIPTION_LABEL", "DESCRIPTION"));
    descriptionHeaderLabel_->setFont(cg::Font::boldSystemFont(12));
    descriptionHeaderLabel_->setTextColor(ui::Color{158 / 255.0, 162 / 255.0, 171 / 255.0, 1});
    detailsWrapperView_->addSubview(descriptionHeaderLabel_);

    descriptionLabel_ = ui::Label::create();
    descriptionLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The named italic face is looked up first. If the system does not have it, a Georgia font is
    // built from its parts, so the label has a font either way.
    descriptionLabel_->setFont(
        cg::Font::fontWithName("Georgia-Italic", 14).value_or(cg::Font{"Georgia", 14, false, true}));
    descriptionLabel_->setTextColor(wipLayoutGrey(51));
    // Zero means no limit on lines. layoutDetailsWrapperView relies on it when it asks the label
    // for the height of the full text.
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    detailsWrapperView_->addSubview(descriptionLabel_);

    dateLabel_ = ui::Label::create();
    dateLabel_->setFont(cg::Font::systemFont(12));
    dateLabel_->setTextColor(wipLayoutGrey(161));
    detailsWrapperView_->addSubview(dateLabel_);

    detailsSeparatorView_ = ui::View::create();
    detailsSeparatorView_->setBackgroundColor(wipLayoutGrey(229));
    detailsWrapperView_->addSubview(detailsSeparatorView_);

    // Cleared first, so that without a customization delegate, or with one that has no footer, no
    // old footer takes part in layout or receives comment counts.
    wipFooterView_ = nullptr;
    if (auto custom = customizationDelegate())
        wipFooterView_ = custom->wipFooterView();
    if (wipFooterView_)
        detailsWrapperView_->addSubview(wipFooterView_);
}

// Builds the comment bar again at each set-up and needs the wrapper from createDetailsArea. When
// commenting is not allowed it returns at once and leaves the existing fields untouched.
void VoruzaPublishWIPDisplayViewController::createAddCommentForm()
{
    if (!shouldAllowCommenting())
        return;
    auto self = std::static_pointer_cast<VoruzaPublishWIPDisplayViewController>(shared_from_this());
    // The recogniser belongs to the controller's view, which outlives each rebuilt bar, so it is
    // added once. Adding one per set-up would dismiss the keyboard several times for a single tap.
    if (!dismissTap_) {
        auto tap = ui::TapGestureRecognizer::create();
        std::weak_ptr<VoruzaPublishWIPDisplayViewController> weak = self;
        // The action holds the controller weakly, because the controller owns the recogniser
        // through dismissTap_ and a strong capture would form a cycle.
        tap->addTarget(this, "dismissKeyboard", [weak](ui::GestureRecognizer& recognizer) {
            if (auto screen = weak.lock())
                screen->dismissKeyboard(recognizer);
        });
        // Touches still reach the views below, so a tap that closes the keyboard can also press a
        // button or select a row.
        tap->setCancelsTouchesInView(false);
        tap->setDelaysTouchesEnded(false);
        // The static pointer keeps this delegate alive for the whole run, whatever kind of
        // reference the recogniser holds. It has no state, so all viewers can share one.
        static const auto alongside = std::make_shared<WipLayoutAlongside>();
        tap->setDelegate(alongside);
        view()->addGestureRecognizer(tap);
        dismissTap_ = tap;
    }
    // The old bar is removed on its own account, so this does not depend on which parent holds it
    // in its locked or unlocked state.
    if (addCommentFormView_)
        addCommentFormView_->removeFromSuperview();
    // A new bar starts in the wrapper, unlocked. Raising commentFormNeedsLayout_ makes the next
    // layoutAddCommentForm size it and decide afresh whether it is locked.
    commentBarLockedToBottom_ = false;
    commentFormNeedsLayout_ = true;
    addCommentFormView_ = ui::View::create();
    addCommentFormView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addCommentFormView_->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    detailsWrapperView_->addSubview(addCommentFormView_);
    addCommentFormViewHairline_ = ui::View::create();
    addCommentFormViewHairline_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addCommentFormViewHairline_->setBackgroundColor(FolivoColor::folivoLightHairlineColor());
    addCommentFormView_->addSubview(addCommentFormViewHairline_);
    addCommentFormInsetView_ = ui::View::create();
    addCommentFormInsetView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    addCommentFormView_->addSubview(addCommentFormInsetView_);

    // A field already written in keeps its text across a refetch.
    const std::string typed = commentTextField_ ? commentTextField_->text() : "";
    commentTextField_ = GXTextField::create();
    if (isPad())
        commentTextField_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    commentTextField_->setPlaceholder(text("IDS_FOLIVOSDK_PROJECT_POST_COMMENT_PLACEHOLDER", "Write a comment..."));
    commentTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    commentTextField_->setLeftInset(7);
    commentTextField_->setFont(cg::Font::systemFont(16));
    commentTextField_->setBackgroundColor(wipLayoutGrey(250));
    commentTextField_->layer()->setCornerRadius(4);
    commentTextField_->layer()->setBorderColor(FolivoColor::folivoLightHairlineColor());
    commentTextField_->layer()->setBorderWidth(wipLayoutHairline());
    commentTextField_->layer()->setMasksToBounds(true);
    commentTextField_->setText(typed);
    addCommentFormInsetView_->addSubview(commentTextField_);

    commentPostButton_ = GXButton::create();
    commentPostButton_->setAdjustsEnabledForTintColorChanges(false);
    commentPostButton_->setTitle(text("IDS_FOLIVOSDK_PROJECT_POST_COMMENT_BUTTON_TITLE", "Post"),
                                 ui::ControlStateNormal);
    commentPostButton_->setTitleColor(project_viewer::accentColor(), ui::ControlStateNormal);
    commentPostButton_->setTitleColor(wipLayoutGrey(158), ui::ControlStateDisabled);
    commentPostButton_->titleLabel()->setFont(cg::Font::boldSystemFont(16));
    commentPostButton_->addAction(ui::ControlEventTouchUpInside, self,
                                  &VoruzaPublishWIPDisplayViewController::postComment);
    // Follows the text carried over: an empty field starts with Post disabled, and a draft kept
    // across a refetch can be sent without typing again.
    commentPostButton_->setEnabled(!typed.empty());
    addCommentFormInsetView_->addSubview(commentPostButton_);
}

// The layout pass.

void VoruzaPublishWIPDisplayViewController::layoutPass()
{
    // The order matters, since each step reads frames set by the one before. The floating header's
    // height places the band, the band's bottom edge places the details, the footer places the
    // separator, the separator decides the comment bar's lock, and layoutTableHeader adds it all
    // up. Moving a step earlier would make it work from the previous pass.
    layoutWIPHeaderView();
    // The band and the strip sit under the floating header.
    const double s = revisionImageSpacing();
    {
        auto band = revisionsScrollViewBgView_->frame();
        band.origin.y = wipHeaderView_ ? wipHeaderView_->frame().height() : 0;
        revisionsScrollViewBgView_->setFrame(band);
        auto strip = revisionsScrollView_->frame();
        // The strip starts one spacing below the band's top, and the band is later made two
        // spacings taller than the images, which leaves equal gaps. With a header of 60, a spacing
        // of 10 and images 300 high, the band runs from 60 to 380 and the strip from 70 to 370.
        strip.origin.y = band.minY() + s;
        revisionsScrollView_->setFrame(strip);
    }
    layoutRevisionsScrollViewContent();
    layoutDetailsWrapperView();
    layoutWIPFooterView();
    layoutOverlayView();
    if (shouldAllowCommenting())
        layoutAddCommentForm();
    layoutTableHeader();
    updateCommentBarForScrollPosition();
    // The page width may have changed in this pass, so the offset is worked out again without
    // animation to keep the same revision in view.
    scrollToRevision(lastRevisionNumberViewed_, false);
    if (!isLoading() && tableView())
        tableView()->reloadData();
}

// Only the height and width are set here; the header's current vertical position is read back and
// kept, so a pass does not undo a move made while scrolling. With a margin of 10 and content 50
// high, the header is 60 high and its content starts at 10.
void VoruzaPublishWIPDisplayViewController::layoutWIPHeaderView()
{
    if (wipHeaderViewContent_ && wipHeaderView_) {
        const double width = view()->bounds().width();
        const double m = margin();
        const double content = wipHeaderViewContent_->sizeThatFits({width, 0}).height;
        wipHeaderView_->setFrame({0, wipHeaderView_->frame().minY(), width, m + content});
        wipHeaderViewContent_->setFrame({0, m, wipHeaderView_->bounds().width(), content});
        wipHeaderViewContent_->layoutSubviews();
    }
    // Runs even when there is no header, because the insets also depend on the margin, the
    // keyboard and commenting.
    updateInsets();
}

void VoruzaPublishWIPDisplayViewController::layoutRevisionsScrollViewContent()
{
    const double width = view()->bounds().width();
    const ui::Size size = revisionImageSize();
    const double s = revisionImageSpacing();
    // One page is an image plus one gap, and the pager is made exactly that wide. With a view of
    // 320, images of 280 and a spacing of 10, a page is 290, the containers start at 0, 290 and
    // 580, three revisions make the content 870 wide, and the inset that centres an image is 20.
    // scrollToRevision uses the same sum, so the two must change together.
    const double page = size.width + s;
    auto& pager = revisionsScrollView_->scrollView();
    {
        auto frame = pager->frame();
        frame.size.width = page;
        pager->setFrame(frame);
    }
    // Held weakly, so a pending animation block does not keep the strip alive.
    std::weak_ptr<GXWIPScrollView> strip = revisionsScrollView_;
    const double inset = (width - size.width) * 0.5;
    ui::View::animateWithDuration(
        kWipLayoutCentring, 0, 0,
        [strip, inset] {
            if (auto view = strip.lock())
                view->setHorizontalInset(inset);
        },
        nullptr);
    // Stays 0 when there are no images, and the band then shrinks to its two gaps.
    double tallest = 0;
    for (std::size_t k = 0; k < revisionImages_.size(); ++k) {
        const auto& image = revisionImages_[k];
        // The frame is set on the container made for the page, reached through the image's parent.
        // An image that has no parent at the moment is still sized, but no page is placed for it.
        if (auto* container = image->superview())
            container->setFrame({double(k) * page, 0, size.width, size.height});
        image->setFrame({0, 0, size.width, size.height});
        tallest = std::max(tallest, image->frame().height());
    }
    const auto band = revisionsScrollViewBgView_->frame();
    revisionsScrollViewBgView_->setFrame({0, band.minY(), width, 2 * s + tallest});
    auto frame = revisionsScrollView_->frame();
    frame.size.height = tallest;
    revisionsScrollView_->setFrame(frame);
    pager->setContentSize({double(revisionImages_.size()) * page, revisionsScrollView_->frame().height()});
}

void VoruzaPublishWIPDisplayViewController::layoutDetailsWrapperView()
{
    const double width = view()->bounds().width();
    // The height of 0 is provisional. layoutTableHeader fills it in once the footer, the separator
    // and perhaps the comment bar have their places.
    detailsWrapperView_->setFrame({0, revisionsScrollViewBgView_->frame().maxY(), width, 0});
    descriptionHeaderLabel_->setFrame(
        {kWipLayoutMargin, kWipLayoutMargin, width - 2 * kWipLayoutMargin, kWipLayoutHeadingHeight});
    const double textWidth = detailsWrapperView_->frame().width() - 2 * kWipLayoutMargin;
    // Rounded up so that a fractional text height does not cut off the last line. Empty text
    // counts as height 0, which is also the sign below to hide the heading.
    const double height =
        descriptionLabel_->text().empty() ? 0 : std::ceil(descriptionLabel_->sizeThatFits({textWidth, 0}).height);
    // The label starts 2 points further left and is 4 wider than the width used for measuring, so
    // the text has at least the room it was measured for.
    descriptionLabel_->setFrame(
        {kWipLayoutMargin - 2, descriptionHeaderLabel_->frame().maxY() + 8, textWidth + 4, height});
    double y = 0;
    // Without a description the date moves up into the heading's place, at 12. With one 40 points
    // high, the heading ends at 30, the text runs from 38 to 78 and the date starts at 82.
    if (height == 0) {
        descriptionHeaderLabel_->setHidden(true);
        y = descriptionHeaderLabel_->frame().minY();
    } else {
        descriptionHeaderLabel_->setHidden(false);
        y = descriptionLabel_->frame().maxY() + 4;
    }
    dateLabel_->setFrame({kWipLayoutMargin, y, width - 2 * kWipLayoutMargin, kWipLayoutDateHeight});
    detailsSeparatorView_->setFrame({kWipLayoutMargin, 0, textWidth, wipLayoutHairline()});
}

void VoruzaPublishWIPDisplayViewController::layoutWIPFooterView()
{
    if (!wip_)
        return;
    const double width = view()->bounds().width();
    if (wipFooterView_) {
        // The footer gets its width first, because sizeToFit can only find the right height once
        // the width it has to fill is known.
        wipFooterView_->setFrame({0, 0, width, 0});
        wipFooterView_->layoutSubviews();
        wipFooterView_->sizeToFit();
    }
    double y = dateLabel_->frame().maxY() + kWipLayoutFooterGap;
    if (isLandscape(*view())) {
        // In landscape the footer is pushed down so that the area fills the host's minimum height.
        // With a minimum of 700, commenting allowed, the wrapper starting at 400 and a margin of
        // 10, the target is 700 - 116 - 390 = 194 in the wrapper's coordinates. The larger of this
        // and the natural position wins, so long text is not overlapped.
        double target = 0;
        if (auto custom = customizationDelegate())
            if (auto minimum = custom->minimumComponentHeight())
                target = *minimum - (shouldAllowCommenting() ? kWipLayoutFormAllowance : kWipLayoutBareAllowance);
        target -= detailsWrapperView_->frame().minY() - margin();
        y = std::max(y, target);
    }
    if (wipFooterView_) {
        auto frame = wipFooterView_->frame();
        frame.origin.y = y;
        wipFooterView_->setFrame(frame);
        y = frame.maxY();
    }
    auto separator = detailsSeparatorView_->frame();
    separator.origin.y = y;
    detailsSeparatorView_->setFrame(separator);
}

void VoruzaPublishWIPDisplayViewController::layoutAddCommentForm()
{
    // Runs once for each raising of commentFormNeedsLayout_, which happens when the bar is created
    // and after a rotation. Other passes skip it, so they do not override a lock state that has
    // changed since through scrolling.
    if (!commentFormNeedsLayout_ || !addCommentFormView_)
        return;
    commentFormNeedsLayout_ = false;
    const double width = detailsWrapperView_->frame().width();
    addCommentFormView_->setFrame({0, 0, width, kVoruzaPublishWIPViewAddCommentFormHeight});
    addCommentFormViewHairline_->setFrame({0, 0, width, wipLayoutHairline()});
    addCommentFormInsetView_->setFrame({kWipLayoutMargin, 0,
                                        addCommentFormView_->frame().width() - 2 * kWipLayoutMargin,
                                        addCommentFormView_->frame().height()});
    const auto inset = addCommentFormInsetView_->bounds();
    commentTextField_->setFrame(
        {0, kWipLayoutFieldTop, inset.width() - kWipLayoutFieldAllowance, inset.height() - 2 * kWipLayoutFieldTop});
    commentPostButton_->setFrame({commentTextField_->frame().maxX(), 0, kWipLayoutPostWidth, inset.height()});
    auto* parent = parentViewController();
    const double bottom = parent ? parent->view()->bounds().height() : view()->bounds().height();
    // Adds the two offsets to get the separator's place in the table header. With the wrapper at
    // 400 and the separator at 250 the sum is 650: a screen 600 high starts with the bar unlocked
    // in the wrapper, while one 736 high marks it as permanently locked to the bottom. An exact
    // match counts as locked.
    if (detailsWrapperView_->frame().minY() + detailsSeparatorView_->frame().minY() > bottom) {
        commentBarAlwaysLockedToBottom_ = false;
        unlockCommentInputFromBottom();
    } else {
        commentBarAlwaysLockedToBottom_ = true;
        lockCommentInputToBottom();
    }
}

void VoruzaPublishWIPDisplayViewController::layoutTableHeader()
{
    const double width = view()->bounds().width();
    auto wrapper = detailsWrapperView_->frame();
    // A locked bar takes no room in the wrapper, which then ends at the separator. An unlocked bar
    // is placed directly below the separator and the wrapper grows to hold it.
    if (commentBarLockedToBottom_ || !addCommentFormView_ || !shouldAllowCommenting()) {
        wrapper.size.height = detailsSeparatorView_->frame().maxY();
    } else {
        auto form = addCommentFormView_->frame();
        form.origin.y = detailsSeparatorView_->frame().maxY();
        addCommentFormView_->setFrame(form);
        wrapper.size.height = form.maxY();
    }
    detailsWrapperView_->setFrame(wrapper);
    const double height = std::floor(detailsWrapperView_->frame().maxY());
    tableHeaderView_->setFrame({0, 0, width, height});
    // The background starts 6 points above the image band and is as tall as the whole header. The
    // part that hangs over the bottom is cut off, since the header clips.
    tableHeaderBgView_->setFrame({0, revisionsScrollViewBgView_->frame().minY() - 6, width, height});
    // The table takes a header's height when the header is assigned, so the same view is assigned
    // again after its frame changes. Without this the rows would keep their old starting point.
    tableView()->setTableHeaderView(tableHeaderView_);
}
