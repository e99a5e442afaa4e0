/*
 * Lets the user edit the pen's name and plays a short dotted-arrow animation from a user picture
 * to a pen picture. Typing is checked against a byte limit before it reaches the field, and the
 * finished name goes through updateName() to the controller when Return is pressed or the keyboard
 * hides. The animation is a chain of timed steps: each run's last item schedules the next run. A
 * generation number, raised by resetView(), makes callbacks from an earlier chain do nothing.
 */
#include "device/setup/VoruzaDevicePenSetupNameViewController.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

// The delay and the run are in seconds; the frame starts and the frame length are fractions of a
// run, with one start for each of the seven arrow images. The first image begins at 0.5 + 0.4 *
// 0.125 = 0.55 s and fades in over 0.4 * 0.05 = 0.02 s.
constexpr double kArrowDelay = 0.5;
constexpr double kArrowRun = 0.4;
constexpr double kFrameStarts[7] = {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875};
constexpr double kPenSetupNameFrameLength = 0.05;
constexpr int kArrowRuns = 3;

// The text with the UTF-16 range replaced; none when the range does not fall on whole code points.
std::optional<std::string> replaced(const std::string& text, cg::TextRange range, const std::string& replacement)
{
    // The field counts in UTF-16 units but the string is UTF-8, so both ends are converted. In
    // "a😀b" the range at 1 with length 2 maps to bytes 1 to 5; a range starting at 2 would split
    // the surrogate pair and is refused.
    auto from = ns::utf8OffsetFromUTF16(text, range.location);
    auto to = ns::utf8OffsetFromUTF16(text, range.end());
    if (!from || !to || *from > *to)
        return std::nullopt;
    return text.substr(0, *from) + replacement + text.substr(*to);
}

} // namespace

std::shared_ptr<VoruzaDevicePenSetupNameView> VoruzaDevicePenSetupNameView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupNameView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

// The observer was registered under this pointer, so it must be removed before the address becomes
// invalid.
VoruzaDevicePenSetupNameView::~VoruzaDevicePenSetupNameView()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaDevicePenSetupNameView::setUp()
{
    const cg::Color dark = VoruzaDeviceColor::setupTintColorDark();
    const cg::Font font = VoruzaDeviceFont::standardFontMedium().value_or(cg::Font::systemFont(17));
    intro_ = ui::Label::create();
    intro_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    intro_->setText(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_NAME_INTRO"));
    intro_->setTextAlignment(cg::TextAlignment::Center);
    intro_->setTextColor(dark);
    intro_->setFont(font);
    intro_->sizeToFit();
    addSubview(intro_);

    nameText_ = ui::TextField::create();
    // An empty view 16 wide serves as left padding for the text inside the border.
    nameText_->setLeftView(ui::View::create({0, 0, 16, 44}));
    nameText_->setLeftViewMode(ui::TextFieldViewMode::Always);
    nameText_->setFont(font);
    nameText_->setTextColor(dark);
    nameText_->setReturnKeyType(ui::ReturnKeyType::Done);
    nameText_->setAutocapitalizationType(ui::TextAutocapitalizationType::Words);
    nameText_->setPlaceholder(VoruzaDevicePenSetupSupport::withShortName("IDS_NIBBET_SETUP_NAME_EXAMPLE"));
    nameText_->layer()->setCornerRadius(6);
    nameText_->setClipsToBounds(true);
    nameText_->layer()->setBorderWidth(1);
    nameText_->layer()->setBorderColor(VoruzaDeviceColor::setupTintColorMedium());
    nameText_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupNameView>(shared_from_this()));
    addSubview(nameText_);

    connectUser_ = ui::ImageView::create(VoruzaDeviceBundleManager::getImage("setupUser"));
    connectUser_->sizeToFit();
    addSubview(connectUser_);
    // The first six images are dots and the seventh is the arrow head.
    for (std::size_t i = 0; i < arrow_.size(); ++i) {
        arrow_[i] = ui::ImageView::create(
            VoruzaDeviceBundleManager::getImage(i + 1 < arrow_.size() ? "setupDot" : "setupArrow"));
        arrow_[i]->sizeToFit();
        addSubview(arrow_[i]);
    }
    connectPen_ = ui::ImageView::create(VoruzaDeviceBundleManager::getImage("setupPen"));
    connectPen_->sizeToFit();
    addSubview(connectPen_);

    // Weak, because the notification centre would otherwise keep the view alive, and the
    // destructor that removes the observer would never run.
    std::weak_ptr<VoruzaDevicePenSetupNameView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupNameView>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::KeyboardWillHideNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto s = weak.lock())
                                                                s->onKeyboardHide();
                                                        });
}

void VoruzaDevicePenSetupNameView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().width();
    intro_->setFrame({0, 46, w, 2 * cg::lineHeight(intro_->font())});
    nameText_->setFrame({28, intro_->frame().minY() + 50, w - 56, 44});
    connectUser_->setCenter({154, 264});
    connectPen_->setCenter({368, 264});
    // The dots are placed from the right edge of the user picture, 18 apart. A picture 60 wide
    // gives 154 + 30 - 26 = 158 for the first and 266 for the seventh.
    const double x0 = 154 + std::floor(connectUser_->frame().width() / 2) - 26;
    for (std::size_t i = 0; i < arrow_.size(); ++i)
        arrow_[i]->setCenter({x0 + 18.0 * double(i), 264 - 12});
}

// Shows a name as given, without cutting it or telling the delegate. penName() keeps returning
// this name, since later edits do not change penName_.
void VoruzaDevicePenSetupNameView::setPenName(const std::string& name)
{
    penName_ = name;
    nameText_->setText(name);
}

void VoruzaDevicePenSetupNameView::updateName(const std::string& name)
{
    std::string cut = name;
    // The limit counts UTF-8 bytes, yet whole visible characters are dropped. Thirty-one ASCII
    // letters and an "é" of two bytes make 33, so the "é" goes and 31 bytes remain.
    while (cut.size() > kMaximumNameBytes) {
        const std::size_t units = ns::utf16Length(cut);
        // Guards against an endless loop when the string has bytes but yields no UTF-16 units to
        // remove.
        if (units == 0)
            break;
        // Widens the last unit to its full character, so a surrogate pair or a letter with
        // combining marks is not cut in half.
        const auto last = ns::rangeOfComposedCharacterSequences(cut, {units - 1, 1});
        cut = ns::utf16Substring(cut, {0, last.location});
    }
    nameText_->setText(cut);
    if (auto d = delegate_.lock())
        d->newNameSpecified(cut);
}

bool VoruzaDevicePenSetupNameView::textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                                          const std::string& replacement)
{
    auto result = replaced(field.text(), range, replacement);
    // An edit that would pass the limit is refused as a whole, not shortened: pasting 10 bytes
    // after 30 changes nothing. A range that splits a code point is refused too.
    return result && result->size() <= kMaximumNameBytes;
}

// Giving up focus can hide the keyboard and so trigger onKeyboardHide() as well; the same name may
// then reach the delegate twice, which does no harm because the controller just stores it.
bool VoruzaDevicePenSetupNameView::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    updateName(field.text());
    return false;
}

// Takes the name when the keyboard goes away without Return.
void VoruzaDevicePenSetupNameView::onKeyboardHide()
{
    updateName(nameText_->text());
}

void VoruzaDevicePenSetupNameView::resetView()
{
    // Must change before the new run starts, so that completions still pending from the old chain
    // no longer match and cannot start extra runs.
    ++generation_;
    runs_ = 0;
    runArrow();
}

void VoruzaDevicePenSetupNameView::runArrow()
{
    for (auto& item : arrow_)
        item->setAlpha(0);
    // Counted at the start of a run, so after the third one runs_ is 3, the check against
    // kArrowRuns fails, and the full arrow stays visible.
    ++runs_;
    addArrowKeyframes();
}

void VoruzaDevicePenSetupNameView::addArrowKeyframes()
{
    std::weak_ptr<VoruzaDevicePenSetupNameView> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupNameView>(shared_from_this());
    const unsigned generation = generation_;
    for (std::size_t i = 0; i < arrow_.size(); ++i) {
        auto item = arrow_[i];
        const bool last = i + 1 == arrow_.size();
        ui::View::animateWithDuration(
            kArrowRun * kPenSetupNameFrameLength, kArrowDelay + kArrowRun * kFrameStarts[i], 0,
            [item] { item->setAlpha(1); },
            [weak, last, generation](bool finished) {
                auto s = weak.lock();
                // Seven completions arrive but only the last image's may continue the chain. An
                // interrupted animation, a destroyed view or a newer reset ends it here.
                if (!s || !last || !finished || s->generation_ != generation)
                    return;
                // The run ends a little after its last key frame.
                const double rest = kArrowRun * (1 - kFrameStarts[6] - kPenSetupNameFrameLength);
                ns::dispatch::after(
                    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(rest)),
                    ns::dispatch::mainQueue(), [weak, generation] {
                        auto again = weak.lock();
                        // Checked again because a reset can happen during the short wait.
                        if (again && again->generation_ == generation && again->runs_ < kArrowRuns)
                            again->runArrow();
                    });
            });
    }
}

std::shared_ptr<VoruzaDevicePenSetupNameViewController> VoruzaDevicePenSetupNameViewController::create()
{
    return make<VoruzaDevicePenSetupNameViewController>();
}

void VoruzaDevicePenSetupNameViewController::loadView()
{
    view_ = VoruzaDevicePenSetupNameView::create();
    auto pen = VoruzaDevicePenSetupSupport::connectedPen();
    // No connected pen and a pen without a name both give an empty field.
    view_->setPenName(pen ? pen->identityName().value_or("") : "");
    view_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupNameViewController>(shared_from_this()));
    // setPenName() does not notify the delegate, so the selection is seeded by hand; leaving the
    // page without an edit then keeps the pen's present name.
    selectedName_ = view_->penName();
    setView(view_);
}

void VoruzaDevicePenSetupNameViewController::resetView()
{
    // Forces loadView(), since view_ is null before it and the animation needs the view.
    if (!isViewLoaded())
        view();
    view_->resetView();
}
