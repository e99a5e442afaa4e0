/*
 * Lays out the screen shown after a publish as one column of computed frames, and turns its taps
 * into calls on the host. viewDidLoad places each part below the bottom edge of the one before, so
 * the parts have to be built in their visual order. The content type, project, revision and image
 * are read while the view loads, so they must be set before that; nothing here refreshes the
 * labels or the picture afterwards. Taps on the address, the thumbnail and the button meet in
 * goViewContent, which dismisses the screen before the matching delegate is told. Closing takes a
 * separate path through dismissBlock_.
 */
#include "publish/VoruzaPublishSuccessViewController.h"

#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <algorithm>
#include <cmath>

namespace {

// The exact size of a project's thumbnail, and the box into which a work in progress's image is
// scaled.
constexpr double kThumbnailWidth = 202;
constexpr double kThumbnailHeight = 158;

constexpr ui::Color successRgb(int r, int g, int b)
{
    // Channels come in as 0 to 255 and leave as 0 to 1, fully opaque: 32 becomes about 0.125.
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

std::string successText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

cg::Font light(double size)
{
    // Falls back to the system font at the same size, so the layout still has a font to measure
    // with when the named face is not found.
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// The label starts with zero height and no line limit. It has to go through fitAt before its maxY
// can be used to place the next part.
std::shared_ptr<ui::Label> makeLabel(const std::string& words, cg::Font font, ui::Color color, double width)
{
    auto label = ui::Label::create();
    label->setFrame({0, 0, width, 0});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setText(words);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
    label->setTextAlignment(cg::TextAlignment::Center);
    return label;
}

// Sized to fit at y, then given the column's width again.
void fitAt(ui::View& view, double y, double width)
{
    view.setFrame({0, y, width, 0});
    view.sizeToFit();
    // sizeToFit may narrow the view to its text. Restoring the full column width keeps centred
    // text in the middle of the column instead of at its left edge, while the fitted height is
    // kept.
    ui::Rect frame = view.frame();
    frame.origin.y = y;
    frame.size.width = width;
    view.setFrame(frame);
}

} // namespace

std::shared_ptr<VoruzaPublishSuccessViewController> VoruzaPublishSuccessViewController::create()
{
    return make<VoruzaPublishSuccessViewController>();
}

VoruzaPublishSuccessViewController::VoruzaPublishSuccessViewController()
{
    // The short title is used inside a Folivo app or on anything but a pad. It is set in the
    // constructor because setupNavigationBar later reads title() to build the bar's title view.
    const bool shortTitle = VoruzaPublish::sharedInstance().isFolivoApp() || !isPad();
    setTitle(shortTitle ? successText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE_FOR_FOLIVO_APPS", "Publish")
                        : successText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE", "Publish on Folivo"));
}

// Scales the image by the smaller of two factors so that it fits 202 by 158. A 404 x 158 image
// gives a = 0.5 and b = 1, hence 202 x 79. A 158 x 316 image gives a of about 1.28 and b = 0.5,
// hence 79 x 158. Small images are enlarged: 101 x 79 becomes 202 x 158. A project skips all this,
// even without an image.
ui::Size VoruzaPublishSuccessViewController::thumbnailSize(VoruzaPublishSuccessContentType type,
                                                           const std::optional<cg::Image>& image, double columnWidth)
{
    if (type == VoruzaPublishSuccessContentType::Project)
        return {kThumbnailWidth, kThumbnailHeight};
    if (!image || image->isNull())
        return {0, 0};
    const ui::Size size = image->size();
    // Keeps the two divisions below away from zero; such an image is treated like a missing one.
    if (size.width <= 0 || size.height <= 0)
        return {0, 0};
    const double a = kThumbnailWidth / size.width;
    const double b = kThumbnailHeight / size.height;
    // The height is the tighter limit here, so the width follows from b and is also held to the
    // column.
    if (a > b)
        return {std::min(b * size.width, columnWidth), kThumbnailHeight};
    // Here a is not above b, so the scaled height can pass 158 by no more than floating-point
    // rounding, which min cuts off.
    return {kThumbnailWidth, std::min(a * size.height, kThumbnailHeight)};
}

void VoruzaPublishSuccessViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    setupNavigationBar();
    const bool pad = isPad();
    const ui::Rect bounds = view()->bounds();
    const double margin = pad ? 40 : 20;
    const double W = bounds.width() - 2 * margin;
    // The height is provisional. The real one is known when the button has been placed, and the
    // frame is set again at the end.
    column_ = ui::View::create({margin, 0, W, bounds.height()});
    // Just the margins flex, so the column keeps its size when the view is resized and the frames
    // worked out below stay valid.
    column_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                 ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    // shared_from_this needs an owning shared_ptr, which exists by now but not yet in the
    // constructor. The tap closures take the weak pointer, because the controller owns the views
    // that own the recognizers, and a strong capture would close a cycle.
    auto me = std::static_pointer_cast<VoruzaPublishSuccessViewController>(shared_from_this());
    std::weak_ptr<VoruzaPublishSuccessViewController> weak = me;
    const auto tapToView = [&](ui::View& target) {
        // Switched on explicitly, so the tap does not depend on the default of the view type. Each
        // target gets a recognizer of its own.
        target.setUserInteractionEnabled(true);
        auto tap = ui::TapGestureRecognizer::create();
        tap->addTarget(this, "goViewContent", [weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->goViewContent();
        });
        target.addGestureRecognizer(tap);
    };

    header_ = makeLabel(successText("IDS_FOLIVOSDK_PUBLISH_SUCCESS_VIEW_HEADER", "Your Work Is Live!"),
                        light(pad ? 42 : 36), FolivoColor::sdkTextColor(), W);
    fitAt(*header_, 0, W);
    column_->addSubview(header_);

    // A missing project, revision or url leaves this empty. The label is then made with no text
    // but stays in the column, since the thumbnail is placed from its maxY.
    std::optional<ns::URL> address;
    if (contentType_ == VoruzaPublishSuccessContentType::WorkInProgress)
        address = revision_ ? revision_->url : std::nullopt;
    else
        address = project_ ? project_->url : std::nullopt;
    urlLabel_ = makeLabel(address ? address->absoluteString() : std::string(), light(15),
                          FolivoColor::sdkSecondaryTextColor(), W);
    fitAt(*urlLabel_, header_->frame().maxY() + 5, W);
    tapToView(*urlLabel_);
    column_->addSubview(urlLabel_);

    // Creates holder_, which the tap target and the description's position below both need. With a
    // zero-sized thumbnail the description ends up 35 + 35 = 70 below the address.
    makeThumbnail(W, urlLabel_->frame().maxY() + 35);
    tapToView(*holder_);

    description_ = makeLabel(successText("IDS_FOLIVOSDK_PUBLISH_SUCCESS_VIEW_DESCRIPTION",
                                         "Visit Folivo to view feedback on your work\nand share on Twitter, "
                                         "Facebook, and more."),
                             light(pad ? 17 : 14), FolivoColor::sdkTextColor(), W);
    fitAt(*description_, holder_->frame().maxY() + 35, W);
    column_->addSubview(description_);

    button_ = GXButton::create();
    button_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    button_->setBackgroundColor(successRgb(32, 152, 245));
    button_->setTitle(successText("IDS_FOLIVOSDK_PUBLISH_SUCCESS_VIEW_OPEN_ON_FOLIVO_BUTTON_TITLE", "VIEW ON FOLIVO"),
                      ui::ControlStateNormal);
    button_->setTitleColor(successRgb(255, 255, 255), ui::ControlStateNormal);
    button_->titleLabel()->setFont(light(13));
    // Has to follow the title and the font, since both decide the measured width. A measured width
    // of 100 gives a button of 152, which in a column of 280 starts at x = 64.
    button_->sizeToFit();
    const double buttonWidth = button_->frame().width() + 52;
    button_->setFrame({std::floor((W - buttonWidth) * 0.5), description_->frame().maxY() + 35, buttonWidth, 45});
    button_->layer()->setCornerRadius(3);
    button_->setClipsToBounds(true);
    // One physical pixel: 0.5 points on a screen of scale 2.
    button_->layer()->setBorderWidth(1 / ui::Screen::mainScreen()->scale());
    button_->layer()->setBorderColor(successRgb(19, 125, 207));
    button_->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishSuccessViewController::goViewContent);
    column_->addSubview(button_);

    // The button is the last part, so its bottom edge is the column's height. The column is
    // centred, then raised by 50 if that leaves more than 70 above it: a view of 667 with a column
    // of 400 gives 133, then 83, whereas a y of 60 stays.
    const double height = button_->frame().maxY();
    double y = std::floor((bounds.height() - height) * 0.5);
    if (y > 70)
        y -= 50;
    column_->setFrame({margin, y, W, height});
    view()->addSubview(column_);
}

// Uses two views because the shadow falls outside the bounds while the rounded corners need
// clipping. The holder draws the shadow unclipped and the image view inside it clips; one clipped
// view would cut off its own shadow. column_ must already exist.
void VoruzaPublishSuccessViewController::makeThumbnail(double columnWidth, double top)
{
    holder_ = ui::View::create();
    holder_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    holder_->layer()->setShadowColor(cg::Color{0, 0, 0, 1});
    holder_->layer()->setShadowOffset({0, 1});
    holder_->layer()->setShadowOpacity(0.2);
    holder_->layer()->setShadowRadius(1);
    holder_->setClipsToBounds(false);

    thumbnail_ = ui::ImageView::create();
    thumbnail_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    // A project's frame is fixed whatever its image's proportions, so the image fills it and the
    // overflow is cropped rather than leaving bars.
    thumbnail_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    thumbnail_->layer()->setCornerRadius(3);
    thumbnail_->setClipsToBounds(true);
    thumbnail_->layer()->setBorderColor(successRgb(255, 255, 255));
    thumbnail_->layer()->setBorderWidth(3);
    const ui::Size size = thumbnailSize(contentType_, contentImage_, columnWidth);
    thumbnail_->setFrame({0, 0, size.width, size.height});
    if (contentImage_)
        thumbnail_->setImage(*contentImage_);

    const ui::Rect imageBounds = thumbnail_->bounds();
    // Rounded down to a whole x: a thumbnail of 202 in a column of 280 starts at 39.
    holder_->setFrame(
        {std::floor((columnWidth - imageBounds.width()) * 0.5), top, imageBounds.width(), imageBounds.height()});
    holder_->addSubview(thumbnail_);
    column_->addSubview(holder_);
}

void VoruzaPublishSuccessViewController::setupNavigationBar()
{
    // The controller's navigation item holds the button, so the action captures the controller
    // weakly to avoid keeping it alive.
    std::weak_ptr<VoruzaPublishSuccessViewController> weak =
        std::static_pointer_cast<VoruzaPublishSuccessViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::createWithTitle(successText("IDS_FOLIVOSDK_PUBLISH_CLOSE", "Close"),
                                           ui::BarButtonItemStyle::Plain, ns::Selector(this, "goClose", [weak] {
                                               if (auto self = weak.lock())
                                                   self->goClose();
                                           })));
    navigationItem()->setTitleView(createPublishTitleView(title()));
}

void VoruzaPublishSuccessViewController::goClose()
{
    // The controller does not dismiss itself here. Whoever presents it supplies the block, and
    // without one the Close button does nothing.
    if (dismissBlock_)
        dismissBlock_();
}

void VoruzaPublishSuccessViewController::goViewContent()
{
    std::weak_ptr<VoruzaPublishSuccessViewController> weak =
        std::static_pointer_cast<VoruzaPublishSuccessViewController>(shared_from_this());
    // The hand-over waits for the dismissal to finish, so the host can present its own screen.
    // dismissBlock_ is not run on this path, and if the controller is gone by then the host is not
    // called.
    dismissViewControllerAnimated(true, [weak] {
        if (auto self = weak.lock())
            self->continueToViewContent();
    });
}

void VoruzaPublishSuccessViewController::continueToViewContent()
{
    if (contentType_ == VoruzaPublishSuccessContentType::Project) {
        auto host = projectDelegate();
        const ns::Value projectId = project_ ? project_->projectId : ns::Value();
        if (host && host->implementsViewProjectTapped()) {
            host->viewProjectTapped(projectId);
            return;
        }
        if (host)
            host->openAppURL(ns::URL::URLWithString(ns::format("folivo://project/%ld", {projectId.integerValue()})),
                             project_ ? project_->url : std::nullopt);
        return;
    }
    auto host = wipDelegate();
    const ns::Value revisionId = revision_ ? revision_->revisionId : ns::Value();
    if (host && host->implementsViewWorkInProgressTapped()) {
        host->viewWorkInProgressTapped(wipID_, revisionId);
        return;
    }
    if (host)
        host->openAppURL(ns::URL::URLWithString(
                             ns::format("folivo://wip/%ld/%ld", {wipID_.integerValue(), revisionId.integerValue()})),
                         revision_ ? revision_->url : std::nullopt);
}
