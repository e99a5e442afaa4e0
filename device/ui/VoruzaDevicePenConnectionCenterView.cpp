/*
 * Builds the pen connection target from a framed layer, a status label, an image view and a touch
 * control, and switches their look with the connection state. create() makes the parts once in
 * setUp(), and the other methods use them without checking that they exist. setCurrentState() is
 * the main entry: it stores the state and then starts the scan look, ends it, or shows a connected
 * flash that a delayed call on the main run loop ends. The flag for a connection during the scan
 * has to be set before state 2 arrives, because it chooses between the flash and a plain stop.
 * Colours come from the installed hub, or from the defaults when there is none.
 */
#include "device/ui/VoruzaDevicePenConnectionCenterView.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ui/VoruzaDeviceAnimatableImageView.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"

#include <chrono>
#include <string>

namespace {

// The given alpha replaces whatever alpha the hub's or the default colour carried, so callers pass
// the final opacity and not a factor.
cg::Color accent(double alpha)
{
    auto* hub = VoruzaDeviceHub::installed();
    cg::Color c = hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
    c.alpha = alpha;
    return c;
}

cg::Color lightAccent()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->lightAccentColor() : VoruzaDeviceColor::defaultLightAccentColor();
}

cg::Image image(const std::string& name, cg::ImageRenderingMode mode)
{
    return VoruzaDeviceBundleManager::getImage(name).imageWithRenderingMode(mode);
}

// Loads the images numbered 01 to 05 in playing order: "penConnectingAnim" gives
// "penConnectingAnim01" up to "penConnectingAnim05". connectedAnimation() relies on both lists
// having the same order.
std::vector<cg::Image> frames(const char* stem, cg::ImageRenderingMode mode)
{
    std::vector<cg::Image> list;
    for (int i = 1; i <= 5; ++i)
        list.push_back(image(std::string(stem) + "0" + std::to_string(i), mode));
    return list;
}

} // namespace

// The constructor leaves every part null, so setUp() has to run before the view is handed out.
std::shared_ptr<VoruzaDevicePenConnectionCenterView> VoruzaDevicePenConnectionCenterView::create()
{
    auto view = make<VoruzaDevicePenConnectionCenterView>();
    view->setUp();
    return view;
}

VoruzaDevicePenConnectionCenterView::~VoruzaDevicePenConnectionCenterView()
{
    // The delayed stop captures a plain this. Left in the run loop, it would run on a destroyed
    // view.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VoruzaDevicePenConnectionCenterView::setUp()
{
    // The frame layer goes in first, so that the label, the target and the touch control added
    // after it lie above its fill.
    targetBackground_ = ca::Layer::create();
    targetBackground_->setBorderColor(accent(0.78));
    targetBackground_->setBorderWidth(1);
    targetBackground_->setCornerRadius(8);
    targetBackground_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    layer()->addSublayer(targetBackground_);

    targetStatusLabel_ = ui::Label::create();
    targetStatusLabel_->setTextAlignment(cg::TextAlignment::Center);
    if (auto font = VoruzaDeviceFont::standardFontExtraLarge())
        targetStatusLabel_->setFont(*font);
    targetStatusLabel_->setAdjustsFontSizeToFitWidth(true);
    targetStatusLabel_->setText(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_CONNECTION_HOLD_STATUS"));
    addSubview(targetStatusLabel_);

    target_ = VoruzaDeviceAnimatableImageView::create();
    target_->setImage(image("penConnectionTarget", cg::ImageRenderingMode::AlwaysTemplate));
    target_->setUserInteractionEnabled(true);
    addSubview(target_);

    // Added after the target image, so the control lies on top of it; layoutSubviews() gives both
    // the same frame.
    setPenTargetControl(ui::Control::create());
    // The connecting frames keep their own colours, while the connected ones are templates that
    // take the tint set in updateAccentColor().
    connecting_ = frames("penConnectingAnim", cg::ImageRenderingMode::AlwaysOriginal);
    connected_ = frames("penConnectingAnimInvert", cg::ImageRenderingMode::AlwaysTemplate);
    // Needs the layer, the label and the target, so it comes after all three are made.
    updateAccentColor();
}

void VoruzaDevicePenConnectionCenterView::setPenTargetControl(std::shared_ptr<ui::Control> control)
{
    // The old control leaves the view before its pointer is overwritten. A null control is
    // accepted and leaves the target without one.
    if (penTargetControl_)
        penTargetControl_->removeFromSuperview();
    penTargetControl_ = std::move(control);
    if (penTargetControl_)
        addSubview(penTargetControl_);
    setNeedsLayout();
}

void VoruzaDevicePenConnectionCenterView::setStatus(const char* key, const cg::Color& color)
{
    targetStatusLabel_->setText(VoruzaDeviceBundleManager::localizedString(key));
    targetStatusLabel_->setTextColor(color);
}

void VoruzaDevicePenConnectionCenterView::setCurrentState(std::int64_t state)
{
    // Stored before any branch runs, because stopScanningAnimation() picks its text from it.
    // Values other than 0, 1 and 2 are stored and change nothing on screen.
    currentState_ = state;
    if (state == 2 && connectedDuringScan_) {
        connectedAnimation();
        // The scan set the border width to 0 and connectedAnimation() only clears the fill, so the
        // outline is brought back here.
        targetBackground_->setBorderWidth(1);
        // Queued under this view, which lets a new scan or the destructor cancel it. If state 0
        // comes first, the stop runs at once and the queued one later just sets the same idle look
        // again.
        ns::RunLoop::main().performSelector(
            ns::Selector(this, "stopScanningAnimation", [this] { stopScanningAnimation(); }), std::chrono::seconds(2));
    } else if (state == 2 || state == 0) {
        stopScanningAnimation();
    } else if (state == 1) {
        startScanningAnimation();
    }
}

void VoruzaDevicePenConnectionCenterView::startScanningAnimation()
{
    // A new scan leaves a connected flash still waiting to end.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    targetBackground_->setBackgroundColor(accent(0.78));
    targetBackground_->setBorderWidth(0);
    setStatus("IDS_NIBBET_CONNECTION_KEEP_HOLDING_STATUS",
              VoruzaDeviceColor::colorWithHexString(std::string("0xffffff")).value_or(cg::Color{1, 1, 1, 1}));
    if (!connecting_.empty())
        target_->setImage(connecting_.front());
    target_->setAnimationImages(connecting_);
    target_->setAnimationDuration(0.5);
    target_->startAnimating();
}

// Returns to the idle look. The text follows the stored state: 2 asks to connect the pen, anything
// else asks to hold it.
void VoruzaDevicePenConnectionCenterView::stopScanningAnimation()
{
    setStatus(currentState_ == 2 ? "IDS_NIBBET_CONNECTION_CONNECT_PEN_STATUS" : "IDS_NIBBET_CONNECTION_HOLD_STATUS",
              lightAccent());
    target_->stopAnimating();
    targetBackground_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    targetBackground_->setBorderWidth(1);
    target_->setImage(image("penConnectionTarget", cg::ImageRenderingMode::AlwaysTemplate));
}

void VoruzaDevicePenConnectionCenterView::connectedAnimation()
{
    // The frame index is read before the animation stops, while it still tells which frame is
    // showing. Frame 3 of the connecting list is then swapped for entry 3 of the connected list;
    // an index outside that list leaves the image alone.
    const std::int64_t index = target_->currentFrameIndex();
    target_->stopAnimating();
    if (index >= 0 && std::size_t(index) < connected_.size())
        target_->setImage(connected_[std::size_t(index)]);
    setStatus("IDS_NIBBET_CONNECTION_CONNECTED_STATUS", lightAccent());
    targetBackground_->setBackgroundColor(cg::Color{0, 0, 0, 0});
}

void VoruzaDevicePenConnectionCenterView::updateAccentColor()
{
    target_->setTintColor(accent(0.78));
    targetBackground_->setBorderColor(accent(0.78));
    targetStatusLabel_->setTextColor(lightAccent());
}

// In a view 300 wide the label spans x 10 to 290 and y 20 to 60, and an image 100 wide starts at x
// = 100, y = 76. Without an image the target shrinks to nothing. The touch control copies the
// target's frame, so it is placed last.
void VoruzaDevicePenConnectionCenterView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const auto size = bounds().size;
    targetBackground_->setFrame({0, 0, size.width, size.height});
    targetStatusLabel_->setFrame({10, 20, size.width - 20, 40});
    const auto imageSize = target_->image() ? target_->image().size() : cg::Size{0, 0};
    target_->setFrame({(size.width - imageSize.width) / 2, 76, imageSize.width, imageSize.height});
    if (penTargetControl_)
        penTargetControl_->setFrame(target_->frame());
}
