/*
 * Draws the confirmation box and runs its timed sequence. Creation builds the hidden box, after
 * which the colour and text can be set, and showing chains three stages: fade in, a wait on the
 * main run loop, fade out. The application's touches are switched off in the first stage and on
 * again at the end of the last, so the chain has to run through to its end.
 */
#include "sharedui/OGQHUDView.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <chrono>
#include <cmath>

namespace {

constexpr double kBox = 200;
constexpr double kFade = 0.3;
constexpr double kStay = 1.0;

} // namespace

std::shared_ptr<OGQHUDView> OGQHUDView::createWithFrame(const ui::Rect& frame)
{
    auto view = make<OGQHUDView>();
    view->setFrame(frame);
    view->createHUD(frame.size);
    view->setUserInteractionEnabled(false);
    return view;
}

void OGQHUDView::createHUD(ui::Size size)
{
    // Placed in single precision, halves away from zero.
    const double x = std::round(float(size.width - kBox) / 2.0f);
    // For a height of 375 the half is 87.5 and the box starts at 88; a view smaller than the box
    // gives a negative origin, so the box overhangs evenly.
    const double y = std::round(float(size.height - kBox) / 2.0f);
    hudView_ = ui::View::create({x, y, kBox, kBox});
    hudView_->setAlpha(0);
    hudView_->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
    OGQUIViewApplyRoundedCornerMask(*hudView_, ui::RectCornerAllCorners, 10);

    auto checkMark = ui::ImageView::create(OGQResources::imageNamed("settings_checkmark_hud.png"));
    const cg::Image& image = checkMark->image();
    // The check mark takes the image's own size at the box's top left corner, with no scaling.
    checkMark->setFrame({0, 0, image.size().width, image.size().height});
    hudView_->addSubview(checkMark);

    alertLabel_ = ui::Label::create();
    alertLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    alertLabel_->setNumberOfLines(0);
    hudView_->addSubview(alertLabel_);
    addSubview(hudView_);
}

void OGQHUDView::setAccentColor(const ui::Color& color)
{
    accentColor_ = color;
    // The colour's own alpha is replaced here, while accentColor still returns the colour as
    // given.
    hudView_->setBackgroundColor(ui::Color{color.red, color.green, color.blue, 0.9});
}

void OGQHUDView::setAlertText(std::string text)
{
    alertText_ = std::move(text);
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    cg::AttributedString shown(alertText_, {.font = OGQViewConstants::uiLightFontWithSize(17),
                                            .foregroundColor = ui::Color{1, 1, 1, 1},
                                            .paragraphStyle = centred});
    // Measured before the string is moved into the label below. A height of 21 puts the label at
    // 146, so it ends at 167 in the 200-point box; taller text grows upwards.
    const double height = std::ceil(shown.size().height);
    alertLabel_->setFrame({0, 167 - height, kBox, height});
    alertLabel_->setAttributedText(std::move(shown));
}

void OGQHUDView::showWithCompletionBlock(std::function<void()> completion)
{
    hudView_->setAlpha(0);
    auto application = ui::Application::sharedApplication();
    // Paired with the end call in fadeOut; leaving the chain between the two would keep the
    // application deaf to touches.
    application->beginIgnoringInteractionEvents();
    // The blocks hold the view strongly, so it lives until its fade out has been started even if
    // its owner lets go.
    auto self = std::static_pointer_cast<OGQHUDView>(shared_from_this());
    ui::View::animateWithDuration(
        kFade, 0, 0, [self] { self->hudView_->setAlpha(1); },
        [self, completion = std::move(completion)](bool) mutable { self->fadeOut(std::move(completion)); });
}

void OGQHUDView::fadeOut(std::function<void()> completion)
{
    // Animations here set their final values at once, so the stay before the fade is a wait on the clock:
    // a delayed animation would clear the box as soon as it was asked for.
    auto self = std::static_pointer_cast<OGQHUDView>(shared_from_this());
    // The lambda is mutable so that the completion can be moved on to the next stage instead of
    // copied.
    ns::RunLoop::main().performBlock(
        [self, completion = std::move(completion)]() mutable {
            ui::View::animateWithDuration(
                kFade, 0, 0, [self] { self->hudView_->setAlpha(0); },
                [completion = std::move(completion)](bool) {
                    // Touches come back before the completion runs, so the completion can present
                    // something that needs them at once.
                    ui::Application::sharedApplication()->endIgnoringInteractionEvents();
                    if (completion)
                        completion();
                });
        },
        ns::RunLoopMode::Common, std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kStay)));
}
