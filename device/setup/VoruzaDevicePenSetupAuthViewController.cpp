/*
 * Runs the sign-in page of the pen setup: an animated view, and a controller that signs the user
 * in and links the connected pen to the account. resetView starts a timed animation in three
 * phases, where the completion of one stage starts the next. Each pending callback carries the
 * generation it was started under, so a later reset or stop makes it do nothing. The OK button
 * reaches the controller's signIn through a weak delegate, and from there the flow passes through
 * a login, a confirming alert, the link request and a result alert. Alert tags tell the answers
 * apart, and the step is marked completed when the success alert is answered.
 */
#include "device/setup/VoruzaDevicePenSetupAuthViewController.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/setup/VoruzaDevicePenSetupButton.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "device/setup/VoruzaDevicePenSetupView.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"

#include <cmath>

namespace {

// Index i here and in kDark names the same feature, and setUp stacks the two pictures as clear_[i]
// and solid_[i]. Keep both lists in the same order, or the highlight will swap one icon for a
// different one.
constexpr const char* kLight[5] = {"setupBrushLight", "setupClipboardLight", "setupExportLight", "setupShapeLight",
                                   "setupTintaraLight"};
constexpr const char* kDark[5] = {"setupBrushDark", "setupClipboardDark", "setupExportDark", "setupShapeDark",
                                  "setupTintaraDark"};
// Starting times as fractions of the whole run, ascending, one for each arrow piece. setupPhaseOne
// also reads the last entry to work out how much of the run remains.
constexpr double kArrowStarts[5] = {0.07, 0.14, 0.21, 0.38, 0.45};
// Six starts for five icons: each of the first five moves the highlight onto an icon, and the
// sixth takes it off the last one.
constexpr double kHighlightStarts[6] = {0.16, 0.32, 0.48, 0.64, 0.80, 0.96};
// Also a fraction of the run: 0.05 of a 2 s run is 0.1 s.
constexpr double kFrameLength = 0.05;

// The view gets its size from its image here, because the layout code later sets just the centres
// and reads widths back from the first icon and the cloud.
std::shared_ptr<ui::ImageView> picture(const char* name)
{
    auto view = ui::ImageView::create(VoruzaDeviceBundleManager::getImage(name));
    view->sizeToFit();
    return view;
}

std::shared_ptr<ui::Label> message()
{
    auto label = ui::Label::create();
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(VoruzaDeviceFont::standardFontMedium().value_or(cg::Font::systemFont(17)));
    label->setTextColor(VoruzaDeviceColor::setupTintColorDark());
    label->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
    // Zero lifts the line limit, so long translations wrap instead of being cut after one line.
    label->setNumberOfLines(0);
    return label;
}

// Sets alpha and scale together, so a call without a scale also undoes an earlier shrink. The
// hidden states pass 0.01 instead of 0, which keeps the transform invertible.
void show(ui::View& view, bool shown, double scale = 1)
{
    view.setAlpha(shown ? 1 : 0);
    view.setTransform(ui::AffineTransform::scale(scale, scale));
}

} // namespace

std::shared_ptr<VoruzaDevicePenSetupAuthView> VoruzaDevicePenSetupAuthView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupAuthView>();
    view->setFrame(frame);
    // Runs after make has handed the object to a shared_ptr, since setUp calls shared_from_this,
    // which needs an existing owner.
    view->setUp();
    return view;
}

void VoruzaDevicePenSetupAuthView::setUp()
{
    connectView_ = ui::View::create();
    addSubview(connectView_);
    featuresView_ = ui::View::create();
    addSubview(featuresView_);
    connectMessage_ = message();
    connectView_->addSubview(connectMessage_);
    featuresMessage_ = message();
    featuresView_->addSubview(featuresMessage_);
    connectCloud_ = picture("setupAuthCloud");
    connectView_->addSubview(connectCloud_);
    connectPen_ = picture("setupPen");
    connectView_->addSubview(connectPen_);
    for (std::size_t i = 0; i < arrow_.size(); ++i) {
        // With five pieces, indices 0 to 3 are dots and index 4 is the arrow head.
        arrow_[i] = picture(i + 1 < arrow_.size() ? "setupDot" : "setupArrow");
        connectView_->addSubview(arrow_[i]);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        solid_[i] = picture(kDark[i]);
        clear_[i] = picture(kLight[i]);
        featuresView_->addSubview(solid_[i]);
        featuresView_->addSubview(clear_[i]);
    }
    okButton_ = VoruzaDevicePenSetupButton::create({});
    okButton_->setNavigationType(VoruzaDevicePenSetupButton::Plain);
    okButton_->setAutoresizingMask(ui::ViewAutoresizingNone);
    okButton_->setTitle(VoruzaDevicePenSetupSupport::text("IDS_CLIPBOARD_LOGIN_CELL_OK_BTN"));
    okButton_->setTextAlignment(1);
    // The button belongs to this view, so a strong capture in its action would form a cycle and
    // keep both alive.
    std::weak_ptr<VoruzaDevicePenSetupAuthView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthView>(shared_from_this());
    okButton_->addTarget(ns::Selector(this, "letsGo:", [weak] {
        if (auto s = weak.lock())
            s->letsGo();
    }));
    addSubview(okButton_);
    // The texts come last because setText lays out the whole page, and that dereferences every
    // label, picture, icon and the button created above.
    setText(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_AUTH_CONNECT_MSG"), *connectMessage_);
    setText(VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_AUTH_FEATURES"), *featuresMessage_);
}

void VoruzaDevicePenSetupAuthView::layoutSubviews()
{
    ui::View::layoutSubviews();
    sizeAndPositionSubviews();
}

// Places everything by hand in fixed points, with the width taken from the bounds. Safe to repeat
// at any time after setUp, it runs on each layout pass, text change, reset and stop.
void VoruzaDevicePenSetupAuthView::sizeAndPositionSubviews()
{
    const double w = bounds().width(), h = bounds().height();
    // Both pages share one frame and their messages share another, so a crossfade between them
    // leaves the text area in place.
    connectView_->setFrame({0, 4, w, h});
    featuresView_->setFrame({0, 4, w, h});
    connectMessage_->setFrame({0, 10, w, 96});
    featuresMessage_->setFrame({0, 10, w, 96});
    connectCloud_->setCenter({132, 206});
    connectPen_->setCenter({352, 206});
    // The first dot sits 26 points right of the cloud's edge, and the rest follow at 16 point
    // steps. For a cloud 100 wide, x0 is 132 + 50 + 26 = 208 and the arrow head's centre lands at
    // 208 + 64 = 272.
    const double x0 = 132 + std::floor(connectCloud_->bounds().width() / 2) + 26;
    for (std::size_t i = 0; i < arrow_.size(); ++i)
        arrow_[i]->setCenter({x0 + 16.0 * double(i), 206});
    // Centres on the parent's width when there is a parent, and on this view's own width
    // otherwise.
    const double mid = std::floor((superview() ? superview()->bounds().width() : w) / 2);
    // Solid and clear icons get the same five centres, so swapping alphas looks like one icon
    // changing colour.
    for (auto* icons : {&solid_, &clear_}) {
        (*icons)[0]->setCenter({mid, 145});
        // Read after the top icon has been centred, since the other four hang off its frame. With
        // mid 230 and an icon 60 wide, x is 200 and the centres fall at 288, 264, 196 and 172,
        // mirrored about 230 and running clockwise from the upper right.
        const ui::Rect one = (*icons)[0]->frame();
        const double x = one.minX(), iw = one.width();
        (*icons)[1]->setCenter({x + iw + 28, 197});
        (*icons)[2]->setCenter({x + iw + 4, 279});
        (*icons)[3]->setCenter({x - 4, 279});
        (*icons)[4]->setCenter({x - 28, 197});
    }
    okButton_->setFrame({0, 354, w, 28});
}

// Needs all subviews to exist, because it ends in a full layout. That layout also replaces the
// size sizeToFit has just given the label with the fixed message frame.
void VoruzaDevicePenSetupAuthView::setText(const std::string& text, ui::Label& forLabel)
{
    cg::TextAttributes attributes;
    attributes.font = VoruzaDeviceFont::standardFontMedium().value_or(cg::Font::systemFont(17));
    cg::ParagraphStyle paragraph;
    paragraph.lineSpacing = 4;
    paragraph.alignment = cg::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    forLabel.setAttributedText(cg::AttributedString(text, attributes));
    forLabel.setTextAlignment(cg::TextAlignment::Center);
    forLabel.sizeToFit();
    sizeAndPositionSubviews();
}

// With the delegate gone the tap does nothing.
void VoruzaDevicePenSetupAuthView::letsGo()
{
    if (auto d = delegate_.lock())
        d->signIn();
}

// Starts the animation from phase one, whatever state it was in. The connect message is restored
// first, because the end of phase two overwrites it with the features text.
void VoruzaDevicePenSetupAuthView::resetView()
{
    setText(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_AUTH_CONNECT_MSG"), *connectMessage_);
    phase_ = 1;
    stopped_ = false;
    // Must change before the phase starts: the new callbacks copy this value, while those of an
    // earlier run still hold the old one and drop out.
    ++generation_;
    setupViewForCurrentPhase();
    sizeAndPositionSubviews();
}

// Halts the chain. Removing animations does not cancel a block already queued on the main queue,
// so the new generation is what turns away leftover callbacks. The phase number is kept.
void VoruzaDevicePenSetupAuthView::stopView()
{
    stopped_ = true;
    ++generation_;
    layer()->removeAllAnimations();
    sizeAndPositionSubviews();
}

// Each phase calls this again after advancing phase_, which makes it the single point where a
// stopped view refuses to go on. Any phase other than 1 or 2 runs the third.
void VoruzaDevicePenSetupAuthView::setupViewForCurrentPhase()
{
    if (stopped_)
        return;
    if (phase_ == 1)
        setupPhaseOne(true);
    else if (phase_ == 2)
        phaseTwo();
    else
        phaseThree();
}

// Shows the connect page and brings in the arrow piece by piece, then moves to phase two. Without
// animation the run and the delay are both zero, so the pieces appear at once, but the move to
// phase two still follows.
void VoruzaDevicePenSetupAuthView::setupPhaseOne(bool animated)
{
    for (auto& item : arrow_)
        item->setAlpha(0);
    connectView_->setAlpha(1);
    featuresView_->setAlpha(0);
    // Animated, the last piece starts at 1.5 + 0.5 * 0.45 = 1.725 s and takes 0.025 s. The
    // remaining 0.25 s is waited out below, so phase two begins 2 s after the start.
    const double run = animated ? 0.5 : 0, delay = animated ? 1.5 : 0;
    std::weak_ptr<VoruzaDevicePenSetupAuthView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthView>(shared_from_this());
    const unsigned generation = generation_;
    for (std::size_t i = 0; i < arrow_.size(); ++i) {
        auto item = arrow_[i];
        const bool last = i + 1 == arrow_.size();
        ui::View::animateWithDuration(
            run * kFrameLength, delay + run * kArrowStarts[i], 0, [item] { item->setAlpha(1); },
            [weak, last, generation, run](bool finished) {
                auto s = weak.lock();
                // All five completions arrive here, and just the last piece may continue;
                // otherwise phase two would be started five times.
                if (!s || !last || !s->stillRunning(generation, finished))
                    return;
                // The run's remainder after its last key frame.
                const double rest = run * (1 - kArrowStarts[4] - kFrameLength);
                ns::dispatch::after(
                    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(rest)),
                    ns::dispatch::mainQueue(), [weak, generation] {
                        auto again = weak.lock();
                        // Checked a second time because a reset or stop may have happened during
                        // the wait. There is no animation result here, so finished is passed as
                        // true.
                        if (!again || !again->stillRunning(generation, true))
                            return;
                        again->phase_ = 2;
                        again->setupViewForCurrentPhase();
                    });
            });
    }
}

// Crossfades to the features page, lets the icons pop in and sends a highlight round them, then
// hands over to phase three. The stages are nested completions, each taking the view from a weak
// pointer and checking the generation before it goes on.
void VoruzaDevicePenSetupAuthView::phaseTwo()
{
    std::weak_ptr<VoruzaDevicePenSetupAuthView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthView>(shared_from_this());
    const unsigned generation = generation_;
    auto self = weak.lock();
    // Prepares the icons while the features page is still transparent from phase one, so their
    // shrinking is not seen.
    ui::View::animateWithDuration(
        0.35, 1.0, 0,
        [self] {
            for (std::size_t i = 0; i < 5; ++i) {
                show(*self->clear_[i], false);
                show(*self->solid_[i], false, 0.01);
            }
        },
        [weak, generation](bool finished) {
            auto s = weak.lock();
            if (!s || !s->stillRunning(generation, finished))
                return;
            // The override options make this block keep its own duration and curve instead of
            // taking those of an enclosing animation.
            ui::View::animateWithDuration(
                0.35, 1.0,
                ui::ViewAnimationOptionOverrideInheritedDuration | ui::ViewAnimationOptionOverrideInheritedCurve,
                [s] {
                    s->connectView_->setAlpha(0);
                    s->featuresView_->setAlpha(1);
                    // Growing from 0.01 to 1.1 and then back to 1 in the next stage gives the
                    // icons a small bounce.
                    for (auto& icon : s->solid_)
                        show(*icon, true, 1.1);
                },
                [weak, generation](bool done) {
                    auto s2 = weak.lock();
                    if (!s2 || !s2->stillRunning(generation, done))
                        return;
                    ui::View::animateWithDuration(
                        0.1, 0,
                        ui::ViewAnimationOptionOverrideInheritedDuration |
                            ui::ViewAnimationOptionOverrideInheritedCurve,
                        [s2] {
                            for (auto& icon : s2->solid_)
                                show(*icon, true, 1);
                        },
                        [weak, generation](bool done2) {
                            auto s3 = weak.lock();
                            if (!s3 || !s3->stillRunning(generation, done2))
                                return;
                            // A highlight travels once round the five icons.
                            constexpr double kRun = 2.0, kDelay = 0.2;
                            // Step k starts at 0.2 + 2 * kHighlightStarts[k]: 0.52 s for the
                            // first, 2.12 s for the last. All six are scheduled at once, and their
                            // delays put them in order.
                            for (int k = 0; k < 6; ++k) {
                                const bool last = k == 5;
                                ui::View::animateWithDuration(
                                    kRun * kFrameLength, kDelay + kRun * kHighlightStarts[k], 0,
                                    [s3, k] {
                                        // Gives the previous icon its solid picture back. Step 0
                                        // has no previous icon, and step 5 does just this, for
                                        // icon 4.
                                        if (k > 0) {
                                            show(*s3->clear_[k - 1], false);
                                            show(*s3->solid_[k - 1], true);
                                        }
                                        // Uncovers the clear picture of icon k. At k = 5 the guard
                                        // keeps the index inside the five icons.
                                        if (k < 5) {
                                            show(*s3->solid_[k], false);
                                            show(*s3->clear_[k], true);
                                        }
                                    },
                                    [weak, generation, last](bool done3) {
                                        auto s4 = weak.lock();
                                        if (!s4 || !last || !s4->stillRunning(generation, done3))
                                            return;
                                        // The features text moves to the connect page before phase
                                        // three fades that page back in, so the words appear to
                                        // stay while the pictures beneath them change.
                                        s4->setText(s4->featuresMessage_->text(), *s4->connectMessage_);
                                        s4->phase_ = 3;
                                        s4->setupViewForCurrentPhase();
                                    });
                            }
                        });
                });
        });
}

// Returns to the connect page with cloud, pen and arrow growing into place. Nothing follows:
// phase_ stays 3 and the page rests until the next reset. Counted from an animated reset, the
// stages add up to about 10.3 s.
void VoruzaDevicePenSetupAuthView::phaseThree()
{
    std::weak_ptr<VoruzaDevicePenSetupAuthView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthView>(shared_from_this());
    const unsigned generation = generation_;
    auto self = weak.lock();
    // A zero-length change after 3 s, which is the time the features stay readable. The connect
    // page is still transparent, so its pictures shrink unseen.
    ui::View::animateWithDuration(
        0, 3.0, 0,
        [self] {
            for (ui::View* v : {self->connectCloud_.get(), self->connectPen_.get()})
                show(*v, false, 0.01);
            for (auto& item : self->arrow_)
                show(*item, false, 0.01);
        },
        [weak, generation](bool finished) {
            auto s = weak.lock();
            if (!s || !s->stillRunning(generation, finished))
                return;
            ui::View::animateWithDuration(
                0.25, 0,
                ui::ViewAnimationOptionOverrideInheritedDuration | ui::ViewAnimationOptionOverrideInheritedCurve,
                [s] {
                    s->connectView_->setAlpha(1);
                    s->featuresView_->setAlpha(0);
                    for (ui::View* v : {s->connectCloud_.get(), s->connectPen_.get()})
                        show(*v, true);
                    for (auto& item : s->arrow_)
                        show(*item, true);
                },
                nullptr);
        });
}

// The step.

std::shared_ptr<VoruzaDevicePenSetupAuthViewController> VoruzaDevicePenSetupAuthViewController::create()
{
    return make<VoruzaDevicePenSetupAuthViewController>();
}

void VoruzaDevicePenSetupAuthViewController::loadView()
{
    auto view = VoruzaDevicePenSetupAuthView::create();
    // The view holds this as a weak pointer, so controller and view do not keep each other alive.
    view->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupAuthViewController>(shared_from_this()));
    setView(view);
}

std::shared_ptr<VoruzaDevicePenSetupAuthView> VoruzaDevicePenSetupAuthViewController::authView()
{
    // The cast is unchecked and relies on loadView having installed a view of this type.
    return std::static_pointer_cast<VoruzaDevicePenSetupAuthView>(view());
}

void VoruzaDevicePenSetupAuthViewController::resetView()
{
    authView()->resetView();
}

void VoruzaDevicePenSetupAuthViewController::stopView()
{
    authView()->stopView();
}

// Creates the transparent window on first use and keeps it for later attempts. Every call makes it
// key and visible again, which is needed because both login callbacks hide it.
std::shared_ptr<ui::Window> VoruzaDevicePenSetupAuthViewController::getTopWindow()
{
    if (!topWindow_) {
        topWindow_ = ui::Window::create(ui::Screen::mainScreen()->bounds());
        topWindow_->setBackgroundColor(ui::Color{0, 0, 0, 0});
        topWindow_->setWindowLevel(ui::WindowLevelNormal);
        topWindow_->setRootViewController(ui::ViewController::create());
    }
    topWindow_->makeKeyAndVisible();
    return topWindow_;
}

// A user who is already signed in goes straight to the linking question. Otherwise the login is
// presented from the root controller of a separate window, and a successful login continues to the
// same question.
void VoruzaDevicePenSetupAuthViewController::signIn()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (auth->isAuthenticated()) {
        configureOwnerLink();
        return;
    }
    auto window = getTopWindow();
    std::weak_ptr<VoruzaDevicePenSetupAuthViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthViewController>(shared_from_this());
    auth->login(
        window->rootViewController(),
        [weak](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            if (auto s = weak.lock()) {
                // topWindow_ is set by now, since getTopWindow ran before login was called.
                s->topWindow_->setHidden(true);
                s->configureOwnerLink();
            }
        },
        [weak](const ns::ErrorPtr&) {
            // A failed or cancelled sign-in leaves the page as it was; OK can be tapped again.
            if (auto s = weak.lock())
                s->topWindow_->setHidden(true);
        });
}

// Asks whether to link the pen to the signed-in account, showing its email, or an empty text
// without a profile. It returns silently without an access token or when the connected pen is
// already configured. With no pen connected the question still appears, and setOwnerLink then
// reports the failure.
void VoruzaDevicePenSetupAuthViewController::configureOwnerLink()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto pen = VoruzaDevicePenSetupSupport::connectedPen();
    if (!auth->accessToken() || (pen && pen->isPenCirraneAccountConfigured()))
        return;
    auto profile = auth->userProfile();
    auto alert = ui::AlertView::create(
        VoruzaDevicePenSetupSupport::text("IDS_NIBBET_SETUP_AUTH_CONFIRM_REG_TITLE"), profile ? profile->email : "",
        std::static_pointer_cast<VoruzaDevicePenSetupAuthViewController>(shared_from_this()),
        VoruzaDevicePenSetupSupport::text("IDS_CANCEL_BTN"), {VoruzaDevicePenSetupSupport::text("IDS_YES_BTN")});
    // The tag is how the click handler recognises this alert: 0 for the question, 1 for linked, 2
    // for not linked.
    alert->setTag(0);
    alert->show();
}

// Locks the page, announces a long process and asks the pen for the link. All three outcomes, a
// missing pen included, go through showResult, which undoes the lock and the announcement. A new
// way out must do the same, or the page stays untouchable.
void VoruzaDevicePenSetupAuthViewController::setOwnerLink()
{
    auto view = authView();
    view->stopView();
    view->setUserInteractionEnabled(false);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaSetupStartLongSetupProcessNotification);
    std::weak_ptr<VoruzaDevicePenSetupAuthViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupAuthViewController>(shared_from_this());
    auto pen = VoruzaDevicePenSetupSupport::connectedPen();
    if (!pen) {
        showResult(false);
        return;
    }
    pen->createPenOwnerLink(
        [weak] {
            if (auto s = weak.lock())
                s->showResult(true);
        },
        [weak](const ns::ErrorPtr&) {
            // The details stay with the pen model's log; the page only says it failed.
            if (auto s = weak.lock())
                s->showResult(false);
        });
}

// Counterpart of setOwnerLink. The animation stopped there is not restarted here.
void VoruzaDevicePenSetupAuthViewController::showResult(bool linked)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaSetupStopLongSetupProcessNotification);
    authView()->setUserInteractionEnabled(true);
    auto alert = ui::AlertView::create(
        VoruzaDevicePenSetupSupport::withShortName(linked ? "IDS_NIBBET_SETUP_AUTH_PEN_LINKED_TITLE"
                                                          : "IDS_NIBBET_SETUP_AUTH_PEN_NOT_LINKED_TITLE"),
        VoruzaDevicePenSetupSupport::withShortName(linked ? "IDS_NIBBET_SETUP_AUTH_PEN_LINKED_MSG"
                                                          : "IDS_NIBBET_SETUP_AUTH_PEN_NOT_LINKED_MSG"),
        std::static_pointer_cast<VoruzaDevicePenSetupAuthViewController>(shared_from_this()),
        VoruzaDevicePenSetupSupport::text("IDS_OK_BTN"), {});
    alert->setTag(linked ? 1 : 2);
    alert->show();
}

void VoruzaDevicePenSetupAuthViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    switch (alert.tag()) {
    case 0:
        // Index 1 is the Yes button; cancelling leaves everything as it was, and OK can be tapped
        // again.
        if (index == 1)
            setOwnerLink();
        break;
    case 1:
        // Recorded when the user answers the success alert, not when the link succeeds, so the
        // step does not complete underneath the message.
        ownerLinked_ = true;
        markStepCompleted();
        break;
    case 2:
        ownerLinked_ = false;
        break;
    default:
        break;
    }
}
