/*
 * Builds short-lived signs and message boxes in code and runs them through one sequence of
 * fade-in, hold and fade-out. The show methods compose a view, either two stacked images from
 * signView or a rounded accent box, place it and hand it to animateInAndOutView, which adds it as
 * a subview and passes it to animateOutView for removal. No list of visible views is kept, so
 * overlapping calls put their signs on top of one another and each runs its own course. Centred
 * boxes are placed from the frame stored at creation, not from the current bounds.
 */
#include "app/tools/HUDView.h"

#include "app/model/ViewConstants.h"
#include "app/tools/PellocToolsView.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/PellocConstants.h"
#include "kit/Localization.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <chrono>
#include <cmath>

namespace {

// Template rendering keeps the image's shape and paints it in the tint colour, which the image
// views take from the container built by signView.
cg::Image templated(const std::string& name)
{
    return toolImage(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
}

// Original rendering keeps the image's own pixels, so the container's tint does not change them.
cg::Image ownColours(const std::string& name)
{
    return toolImage(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
}

std::shared_ptr<ui::ImageView> imageViewAtOrigin(const cg::Image& image)
{
    auto view = ui::ImageView::create(image);
    view->setFrame({0, 0, image.size().width, image.size().height});
    return view;
}

} // namespace

std::shared_ptr<HUDView> HUDView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<HUDView>();
    view->setFrame(frame);
    view->subviewFrame_ = {0, 0, frame.width(), frame.height()};
    // It covers the screen but never takes a touch from the views below.
    view->setUserInteractionEnabled(false);
    return view;
}

ui::Point HUDView::centredOrigin(double width, double height) const
{
    // Rounding keeps the box on whole points: a frame 1025 wide and a box 156 wide give 434.5,
    // which becomes 435. A box wider than the frame gets a negative origin and overhangs both
    // sides equally.
    return {std::round(float((subviewFrame_.width() - width) / 2)),
            std::round(float((subviewFrame_.height() - height) / 2))};
}

std::shared_ptr<ui::View> HUDView::signView(const std::string& background, bool backgroundTemplate,
                                            const std::string& foreground, bool foregroundTemplate) const
{
    const cg::Image back = backgroundTemplate ? templated(background) : ownColours(background);
    const cg::Image front = foregroundTemplate ? templated(foreground) : ownColours(foreground);
    auto container = ui::View::create();
    // Both images are placed at the container's origin and neither is centred on the other, so a
    // foreground smaller than the background would sit at its top left. The background is added
    // first because later subviews draw on top.
    container->setFrame({0, 0, back.size().width, back.size().height});
    container->setTintColor(ViewConstants::accentColor());
    container->addSubview(imageViewAtOrigin(back));
    container->addSubview(imageViewAtOrigin(front));
    return container;
}

void HUDView::showHistorySign(const std::string& background, const std::string& foreground)
{
    auto tools = pellocToolsView_.lock();
    // If the tool bar was never set or is already gone, the lock yields null and the sign takes
    // the higher position, as with a closed header bar.
    const double y = (tools && tools->isHeaderBarOpen()) ? PellocConstants::toolbarHeight() + kSignMargin : kSignMargin;
    auto sign = signView(background, true, foreground, false);
    sign->setFrame({kSignMargin, y, sign->frame().width(), sign->frame().height()});
    animateInAndOutView(sign, 0);
}

void HUDView::showUndoHUD()
{
    showHistorySign("pelloc_undo_bg.png", "pelloc_undo.png");
}

void HUDView::showRedoHUD()
{
    showHistorySign("pelloc_redo_bg.png", "pelloc_redo.png");
}

void HUDView::showPanHUDCenteredAt(ui::Point point)
{
    auto sign = signView("pelloc_pan_bg.png", true, "pelloc_pan.png", false);
    // signView has already given the sign its size, so setting the centre moves it without
    // resizing. The point is read in the coordinates of this view.
    sign->setCenter(point);
    animateInAndOutView(sign, 0.25);
}

void HUDView::showSaveToQJFinishedHUD()
{
    showCheckMarkHUDWithText(twk::LocalizeZString("$$$/HUDView/SaveToQJFinished/HUDText=Saved!"));
}

void HUDView::showSendToDesktopFinishedHUD()
{
    showCheckMarkHUDWithText(twk::LocalizeZString("$$$/HUDView/SendToDesktopFinished/HUDText=Sent!"));
}

void HUDView::showCheckMarkHUDWithText(const std::string& text)
{
    const ui::Point origin = centredOrigin(kCheckMarkBoxSize, kCheckMarkBoxSize);
    auto box = ui::View::create();
    box->setFrame({origin.x, origin.y, kCheckMarkBoxSize, kCheckMarkBoxSize});
    // The transparency goes on the fill colour and not on the box's alpha, so the mark and the
    // text stay fully opaque and the alpha is free for the fades.
    ui::Color accent = ViewConstants::accentColor();
    accent.alpha = 0.9;
    box->setBackgroundColor(accent);
    twk::UIViewApplyRoundedCornerMask(*box, ui::RectCornerAllCorners, 5);

    // The mark's bottom edge lies 85 points below the box's top.
    auto mark = signView("organizer_selectedItemThumb_bg.png", false, "organizer_selectedItemThumb.png", true);
    const double markWidth = mark->frame().width(), markHeight = mark->frame().height();
    // Centred across the box and aligned by its bottom edge: a mark of 40 by 40 lands at x = (156
    // - 40) / 2 = 58 and y = 85 - 40 = 45.
    mark->setFrame({(kCheckMarkBoxSize - markWidth) / 2, 85 - markHeight, markWidth, markHeight});
    box->addSubview(mark);

    cg::ParagraphStyle paragraph;
    paragraph.alignment = cg::TextAlignment::Center;
    cg::TextAttributes attributes;
    attributes.font = ViewConstants::uiLightFontWithSize(18);
    attributes.foregroundColor = cg::Color{1, 1, 1, 1};
    attributes.paragraphStyle = paragraph;
    // The same attributed string is measured and displayed, so font and alignment must be complete
    // before this point. The height of 10000 in the measuring size serves as no limit, and the
    // result is rounded up so the last line is not cut: 21.5 becomes 22 and the label starts at y
    // = 98.
    cg::AttributedString string(text, attributes);
    // Measured wrapped to the box, so a long text grows upwards and its last line still ends at 120.
    const double height = std::ceil(float(
        string.boundingRectWithSize({kCheckMarkBoxSize, 10000}, cg::StringDrawingUsesLineFragmentOrigin).size.height));
    auto label = ui::Label::create();
    label->setFrame({0, 120 - height, kCheckMarkBoxSize, height});
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    label->setAttributedText(string);
    box->addSubview(label);

    animateInAndOutView(box, 0.5);
}

void HUDView::showToolTipsResetHUD()
{
    const ui::Point origin = centredOrigin(kToolTipsBoxSize, kToolTipsBoxSize);
    // The label itself is the box here, so the fill and the rounded corners go straight on it and
    // no container is needed.
    auto label = ui::Label::create();
    label->setFrame({origin.x, origin.y, kToolTipsBoxSize, kToolTipsBoxSize});
    label->setText(twk::LocalizeZString("$$$/HUDView/ResetTooltips/HUDText=Tooltips Reset"));
    label->setFont(ViewConstants::uiNormalFontWithSize(20));
    label->setBackgroundColor(ViewConstants::accentColor());
    label->setTextColor(ui::Color{1, 1, 1, 1});
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    twk::UIViewApplyRoundedCornerMask(*label, ui::RectCornerAllCorners, 5);
    animateInAndOutView(label, 0.5);
}

// A hold of 0.5 seconds keeps the view on screen for about one second: 0.25 fading in, 0.5 waiting
// and 0.25 fading out. With a hold of 0 the fade-out starts as soon as the fade-in completes.
void HUDView::animateInAndOutView(const std::shared_ptr<ui::View>& view, double withDelayBetweenInAndOut)
{
    // The view is made transparent before it is added, so it cannot flash at full strength ahead
    // of the fade.
    view->setAlpha(0);
    // Siblings may have been added above this view since the last sign, so it is raised again on
    // each call.
    if (auto parent = superview())
        parent->bringSubviewToFront(this);
    addSubview(view);
    // The completion and the waiting block hold weak pointers, so a pending hold keeps neither the
    // sign nor this view alive. If either has gone by then, the fade-out is skipped.
    std::weak_ptr<ui::View> weak = view;
    std::weak_ptr<HUDView> self = std::static_pointer_cast<HUDView>(shared_from_this());
    ui::View::animateWithDuration(
        kFadeDuration, [view] { view->setAlpha(1); },
        [weak, self, withDelayBetweenInAndOut](bool) {
            // The hold is a wait before the fade-out starts: an animation's values are final at once, so a
            // delayed fade would hide the view through the whole hold.
            auto fadeOut = [weak, self] {
                auto shown = weak.lock();
                auto hud = self.lock();
                if (shown && hud)
                    hud->animateOutView(shown);
            };
            // The common run loop modes let the wait end while a touch is being tracked, for
            // instance during scrolling.
            if (withDelayBetweenInAndOut > 0)
                ns::RunLoop::main().performBlock(fadeOut, ns::RunLoopMode::Common,
                                                 std::chrono::duration_cast<ns::Clock::Duration>(
                                                     std::chrono::duration<double>(withDelayBetweenInAndOut)));
            else
                fadeOut();
        });
}

// Fades the view in and leaves it there; a later animateOutView call is what takes it away. Unlike
// animateInAndOutView, it does not raise this view above its siblings.
void HUDView::animateInView(const std::shared_ptr<ui::View>& view)
{
    view->setAlpha(0);
    addSubview(view);
    ui::View::animateWithDuration(kFadeDuration, [view] { view->setAlpha(1); });
}

// The view is removed in the completion, since removing it earlier would cut the fade short. The
// finished flag is ignored, so an interrupted fade removes it as well.
void HUDView::animateOutView(const std::shared_ptr<ui::View>& view)
{
    std::weak_ptr<ui::View> weak = view;
    ui::View::animateWithDuration(
        kFadeDuration, [view] { view->setAlpha(0); },
        [weak](bool) {
            if (auto gone = weak.lock())
                gone->removeFromSuperview();
        });
}
