/*
 * Builds two alternative footers for the project viewer, both ending in a band that shows the
 * number of comments. One has a row with an info and a share button above the band, the other a
 * strip of project covers with a view-all button. Each is made through create, which sets the
 * frame and then calls build; the setters and the layout use the subviews from build without
 * checking for null. A new margin is only stored and takes effect at the next layout, which places
 * everything from the current bounds. Taps are passed on to a delegate, and the cover strip finds
 * the tapped project by the cover's tag.
 */
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"

#include "platform/foundation/text/Format.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <cmath>

namespace viewer_footer {

// A weighted sum of the components on a scale from 0 to 255, since the weights add up to 1000.
// White gives 255 and pure green about 150, while pure blue gives only about 29 and so counts as
// much darker.
double brightness(const ui::Color& color)
{
    // Colours here are device RGB already: a grey carries its level in all three components.
    return (color.red * 255 * 299 + color.green * 255 * 587 + color.blue * 255 * 114) / 1000;
}

std::string commentCountText(long count)
{
    // The English text serves twice, as the default for the lookup and as the fallback for the
    // formatting. Both need the same %lu placeholder.
    const char* fallback = "Comments (%lu)";
    // A negative count is shown as 0; cast to unsigned as it is, -1 would become a huge number.
    // The cast also matches the type that %lu expects.
    return ns::formatLocalized(project_viewer::text("IDS_FOLIVOSDK_COMMENTS_COUNT_HEADER", fallback), fallback,
                               {static_cast<unsigned long>(count < 0 ? 0 : count)});
}

std::shared_ptr<ui::Label> makeCommentLabel()
{
    auto label = ui::Label::create();
    // Transparent, so that the colour of the band behind it shows through.
    label->setBackgroundColor(ui::Color{0, 0, 0, 0});
    label->setFont(cg::Font::systemFont(13));
    label->setTextColor(ui::Color{136 / 255.0, 136 / 255.0, 136 / 255.0, 1});
    return label;
}

ui::Color footerBackground()
{
    // The host's accent colour wins, and the hairline colour is used when none is set. The result
    // also decides whether the buttons are drawn dark or light.
    const auto& accent = VoruzaPublish::sharedInstance().accentColor();
    return accent ? *accent : FolivoColor::folivoLightHairlineColor();
}

// The flag describes the background, not the button: a light one takes the image with the _dark
// suffix and a black title, a dark one the plain image and a white title. So viewer_icon_info
// becomes viewer_icon_info_dark on white.
std::shared_ptr<ui::Button> makeFooterButton(const char* image, const char* key, const char* english, bool light)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string name = std::string(image) + (light ? "_dark" : "");
    button->setImage(project_viewer::kitImage(name.c_str()), ui::ControlStateNormal);
    button->setTitle(project_viewer::text(key, english), ui::ControlStateNormal);
    button->setTitleColor(light ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    // The named font may not be available, in which case the system font of the same size stands
    // in.
    button->titleLabel()->setFont(cg::Font::fontWithName("HelveticaNeue-Light", 14).value_or(cg::Font::systemFont(14)));
    // Moves the title away from the image. widenToFit adds the same 12 points to the button's
    // width to make room for it.
    button->setTitleEdgeInsets({0, 12, 0, 0});
    button->setAdjustsImageWhenHighlighted(false);
    return button;
}

// Centres the two buttons as one group and keeps the widths they already have, so widenToFit must
// have sized them before. If buttons and gap take 201 of 320 points, the row starts at floor(59.5)
// = 59; rounding down keeps it on a whole point.
void layoutButtonRow(ui::Button& info, ui::Button& share, double width)
{
    const double infoWidth = info.frame().width();
    const double shareWidth = share.frame().width();
    const double row = infoWidth + kButtonGap + shareWidth;
    const double x = std::floor((width - row) / 2);
    info.setFrame({x, 0, infoWidth, kButtonRowHeight});
    share.setFrame({x + infoWidth + kButtonGap, 0, shareWidth, kButtonRowHeight});
}

} // namespace viewer_footer

void viewer_footer::widenToFit(ui::Button& button)
{
    // The width is measured afresh before the 12 points are added, so a second call does not widen
    // the button further.
    button.sizeToFit();
    auto frame = button.frame();
    frame.size.width += 12;
    button.setFrame(frame);
}

namespace {

// The band's label: on a pad inset by the comment margin on both sides, on a phone by the rows' left margin.
void footerPlaceCommentLabel(ui::Label& label, double width, double margin)
{
    // With a width of 768 and a margin of 40, the pad's label starts at 40 and is 688 wide. The
    // phone does not use the margin passed in, and its label runs to the right edge.
    if (isPad())
        label.setFrame({margin, 0, width - 2 * margin, viewer_footer::kCommentBandHeight});
    else
        label.setFrame({kGXProjectCommentsCellHMarginLeft, 0, width - kGXProjectCommentsCellHMarginLeft,
                        viewer_footer::kCommentBandHeight});
}

std::shared_ptr<ui::View> footerCommentBand()
{
    auto band = ui::View::create();
    band->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    return band;
}

} // namespace

// The first footer.

std::shared_ptr<VoruzaPublishProjectDisplayFooterView>
VoruzaPublishProjectDisplayFooterView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishProjectDisplayFooterView>();
    made->setFrame(frame);
    // A separate step after construction, because build calls shared_from_this, which needs an
    // object already owned by a shared pointer.
    made->build();
    return made;
}

void VoruzaPublishProjectDisplayFooterView::build()
{
    const ui::Color background = viewer_footer::footerBackground();
    setBackgroundColor(background);
    // Taken once: a later background keeps these buttons.
    const bool light = viewer_footer::brightness(background) >= viewer_footer::kLightBrightness;
    // The target for the buttons' actions, so that taps reach this view first and then its
    // delegate.
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayFooterView>(shared_from_this());

    viewInfoButton_ = viewer_footer::makeFooterButton(
        "viewer_icon_info", "IDS_FOLIVOSDK_PROJECT_VIEW_COMPONENT_VIEW_INFO_BUTTON_TITLE", "View Info", light);
    viewInfoButton_->addAction(ui::ControlEventTouchUpInside, self,
                               &VoruzaPublishProjectDisplayFooterView::goViewProjectInfo);
    addSubview(viewInfoButton_);
    // Done once image, title and insets are set, since the size depends on them. The layout later
    // moves the button but does not measure it again.
    viewer_footer::widenToFit(*viewInfoButton_);

    shareButton_ = viewer_footer::makeFooterButton(
        "viewer_icon_share", "IDS_FOLIVOSDK_PROJECT_VIEW_COMPONENT_SHARE_BUTTON_TITLE", "Share", light);
    // The negative top inset raises the share image without moving the title.
    shareButton_->setImageEdgeInsets({-4, 0, 0, 0});
    shareButton_->addAction(ui::ControlEventTouchUpInside, self,
                            &VoruzaPublishProjectDisplayFooterView::goShareProject);
    addSubview(shareButton_);
    viewer_footer::widenToFit(*shareButton_);

    commentsHeaderView_ = footerCommentBand();
    commentsHeaderLabel_ = viewer_footer::makeCommentLabel();
    commentsHeaderView_->addSubview(commentsHeaderLabel_);
    addSubview(commentsHeaderView_);
}

void VoruzaPublishProjectDisplayFooterView::setCommentHMargin(double margin)
{
    // Used by the label on a pad only; the phone layout has its own fixed margin.
    commentHMargin_ = margin;
    setNeedsLayout();
}

void VoruzaPublishProjectDisplayFooterView::setCommentCount(long count)
{
    commentsHeaderLabel_->setText(viewer_footer::commentCountText(count));
}

void VoruzaPublishProjectDisplayFooterView::goViewProjectInfo()
{
    // Without a delegate the tap has no effect. The button goes along as an argument, so the
    // receiver knows which view was tapped.
    if (auto delegate = this->delegate())
        delegate->goViewProjectInfo(viewInfoButton_);
}

void VoruzaPublishProjectDisplayFooterView::goShareProject()
{
    if (auto delegate = this->delegate())
        delegate->goShareProject(shareButton_);
}

ui::Size VoruzaPublishProjectDisplayFooterView::sizeThatFits(ui::Size) const
{
    // The proposed size is ignored: the footer keeps its present width and has a fixed height.
    return {bounds().width(), kHeight};
}

void VoruzaPublishProjectDisplayFooterView::layoutSubviews()
{
    const double width = bounds().width();
    // The buttons fill the top row, and the band starts exactly where that row ends.
    viewer_footer::layoutButtonRow(*viewInfoButton_, *shareButton_, width);
    commentsHeaderView_->setFrame({0, viewer_footer::kButtonRowHeight, width, viewer_footer::kCommentBandHeight});
    footerPlaceCommentLabel(*commentsHeaderLabel_, width, commentHMargin_);
}

// The view-all footer.

std::shared_ptr<VoruzaPublishProjectDisplayViewAllFooterView>
VoruzaPublishProjectDisplayViewAllFooterView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishProjectDisplayViewAllFooterView>();
    made->setFrame(frame);
    made->build();
    return made;
}

void VoruzaPublishProjectDisplayViewAllFooterView::build()
{
    const bool pad = isPad();
    setBackgroundColor(ui::Color{31 / 255.0, 31 / 255.0, 31 / 255.0, 1});
    // Chosen once here. Both the footer's height and the layout of the strip are worked out from
    // it, so it has to be set before either is asked for.
    coverSize_ = pad ? ui::Size{151, 116} : ui::Size{92, 72};

    projectsScrollView_ = ui::ScrollView::create();
    // Leaves the tap on the status bar to the list around the footer, so the strip does not
    // compete for it.
    projectsScrollView_->setScrollsToTop(false);
    projectsScrollView_->setShowsHorizontalScrollIndicator(false);
    projectsScrollView_->setShowsVerticalScrollIndicator(false);
    if (pad)
        projectsScrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(projectsScrollView_);

    viewAllProjectsButton_ = GXButton::create();
    viewAllProjectsButton_->setTitle(
        project_viewer::text("IDS_FOLIVOSDK_PROJECT_MORE_PROJECTS_VIEW_ALL_BUTTON_TITLE", "View All Projects"),
        ui::ControlStateNormal);
    viewAllProjectsButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    viewAllProjectsButton_->setTitleColor(FolivoColor::folivoContentHighlightedBackgroundColor(),
                                          ui::ControlStateHighlighted);
    viewAllProjectsButton_->titleLabel()->setFont(cg::Font::systemFont(12));
    if (pad)
        viewAllProjectsButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                                    ui::ViewAutoresizingFlexibleRightMargin);
    addSubview(viewAllProjectsButton_);

    commentsHeaderView_ = footerCommentBand();
    commentsHeaderLabel_ = viewer_footer::makeCommentLabel();
    commentsHeaderView_->addSubview(commentsHeaderLabel_);
    addSubview(commentsHeaderView_);

    // The loop runs over pointers to the two members so that it can create the views in place.
    // They are added last and therefore drawn above the strip and the band.
    for (auto* line : {&topDiv_, &bottomDiv_}) {
        *line = ui::View::create();
        (*line)->setBackgroundColor(ui::Color{229 / 255.0, 229 / 255.0, 229 / 255.0, 1});
        if (pad)
            (*line)->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        addSubview(*line);
    }
}

void VoruzaPublishProjectDisplayViewAllFooterView::setDelegate(
    const std::shared_ptr<VoruzaPublishProjectDisplayViewAllFooterViewDelegate>& delegate)
{
    // The button calls the delegate directly and not through this view, so the button must already
    // exist. A null delegate is stored, but no action is added for it.
    delegate_ = delegate;
    if (delegate)
        viewAllProjectsButton_->addAction(ui::ControlEventTouchUpInside, delegate,
                                          &VoruzaPublishProjectDisplayViewAllFooterViewDelegate::viewAllProjects);
}

// Makes a cover for each project that may be shown, leaving out null entries, the project being
// viewed and projects that are not public. From the current project, a public one, a private one
// and another public one, two covers remain, with tags 0 and 1.
void VoruzaPublishProjectDisplayViewAllFooterView::setOtherProjects(
    const std::vector<std::shared_ptr<VoruzaPublishProject>>& projects, const ns::Value& projectId,
    const std::weak_ptr<GXImageViewDelegate>& imageDelegate)
{
    std::vector<std::shared_ptr<GXImageView>> covers;
    std::vector<std::shared_ptr<VoruzaPublishProject>> shown;
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewAllFooterView>(shared_from_this());
    long n = 0;
    for (const auto& project : projects) {
        if (!project)
            continue;
        // The ids are compared only when both are numbers. With a null id no project is taken for
        // the current one.
        if (!projectId.isNull() && project->projectId.isNumber() && projectId.isNumber() &&
            project->projectId.doubleValue() == projectId.doubleValue())
            continue;
        if (!VoruzaPublishPrivacyLevelIsPublic(project->privacyLevel))
            continue;
        auto cover = GXImageView::create();
        // The tag counts the covers made and not the projects passed in, so it is the index into
        // projects_ that openProject needs.
        cover->setTag(n);
        // A project without any cover image still gets its cover view, with no path, so the strip
        // has no hole and the tags stay in step.
        const auto url = project->anyCoverImageURL();
        cover->setUrlPath(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt);
        cover->setDelegate(imageDelegate);
        cover->setLoadingColor(ui::Color{0, 0, 0, 0.1});
        auto tap = ui::TapGestureRecognizer::create();
        tap->addAction(self, &VoruzaPublishProjectDisplayViewAllFooterView::openProject);
        cover->addGestureRecognizer(tap);
        projectsScrollView_->addSubview(cover);
        covers.push_back(cover);
        shown.push_back(project);
        ++n;
    }
    // Both lists are replaced together, which keeps cover and project at the same index.
    projectCovers_ = std::move(covers);
    projects_ = std::move(shown);
}

void VoruzaPublishProjectDisplayViewAllFooterView::setCommentHMargin(double margin)
{
    commentHMargin_ = margin;
    setNeedsLayout();
}

void VoruzaPublishProjectDisplayViewAllFooterView::setCommentCount(long count)
{
    commentsHeaderLabel_->setText(viewer_footer::commentCountText(count));
}

void VoruzaPublishProjectDisplayViewAllFooterView::openProject(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    // The tag is checked against the present list before it is used as an index.
    if (!view || view->tag() < 0 || std::size_t(view->tag()) >= projects_.size())
        return;
    // Opening a project is optional for the delegate, so it is asked first whether it supports
    // that.
    if (auto delegate = this->delegate(); delegate && delegate->implementsOpenProject())
        delegate->openProject(projects_[std::size_t(view->tag())]);
}

ui::Size VoruzaPublishProjectDisplayViewAllFooterView::sizeThatFits(ui::Size) const
{
    // The 50 points hold 12 above the strip, 3 below it and 35 for the button. With the phone's
    // covers of 72 the strip runs from 12 to 84, the button from 87 to 122, and the band begins at
    // 122. Without the strip only the band is left.
    const double height =
        showViewAll_ ? coverSize_.height + 50 + viewer_footer::kCommentBandHeight : viewer_footer::kCommentBandHeight;
    return {bounds().width(), height};
}

void VoruzaPublishProjectDisplayViewAllFooterView::layoutSubviews()
{
    const double width = bounds().width();
    const double height = bounds().height();
    // One device pixel whatever the screen: half a point at a scale of 2.
    const double hairline = 1 / ui::Screen::mainScreen()->scale();
    const double band = viewer_footer::kCommentBandHeight;
    topDiv_->setFrame({0, 0, width, hairline});
    // When the strip is not shown, its views and the lower line keep their old frames; only the
    // top line and the band are placed.
    if (showViewAll_) {
        bottomDiv_->setFrame({0, height - band - hairline, width, hairline});
        viewAllProjectsButton_->setFrame({12, height - band - 35, width - 24, 35});
        projectsScrollView_->setFrame({0, 12, width, coverSize_.height});
        const double gap = isPad() ? kPadCoverGap : kPhoneCoverGap;
        // Moves on by a cover and a gap each time, so after the loop it stands one gap beyond the
        // last cover. That surplus gap is taken off again for the content width.
        double x = kStripInset;
        for (const auto& cover : projectCovers_) {
            cover->setFrame({x, 0, coverSize_.width, coverSize_.height});
            x += coverSize_.width + gap;
        }
        // The last cover's right edge and the inset; with no covers, 24 less the gap.
        const double content = x - gap + kStripInset;
        projectsScrollView_->setContentSize({content, projectsScrollView_->bounds().height()});
        // Covers that do not fill the width are centred by narrowing the scroll view itself to its
        // content. A content of 200 in a width of 375 starts at floor(87.5) = 87, and there is
        // nothing left to scroll.
        if (content < width)
            projectsScrollView_->setFrame({std::floor((width - content) / 2), 12, content, coverSize_.height});
    }
    // Measured from the bottom, so the same line fits both heights: below the button with the
    // strip, and at the top when the footer is only as high as the band.
    commentsHeaderView_->setFrame({0, height - band, width, band});
    footerPlaceCommentLabel(*commentsHeaderLabel_, width, commentHMargin_);
}
