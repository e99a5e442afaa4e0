/*
 * Builds the title bar of a settings section and two variants with a tappable text at the right.
 * Both variants run the shared set-up first, then add their action label, whose tap comes back to
 * the header through a weak pointer. The location header opens a cloud picker with itself as
 * delegate and passes the choice on to its own delegate. The profile header opens the profile
 * editor and uses a flag, cleared by the editor's callbacks, to keep a second one from opening.
 */
#include "sharedui/rows/OGQSettingsMenuHeader.h"

#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

namespace {

constexpr double kActionFontSize = 14;

} // namespace

std::shared_ptr<OGQSettingsMenuHeader> OGQSettingsMenuHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<OGQSettingsMenuHeader>();
    header->setUpHeader(frame);
    return header;
}

// Runs before makeActionLabel, which places its label by the bounds set here.
void OGQSettingsMenuHeader::setUpHeader(const ui::Rect& frame)
{
    setFrame(frame);
    setBackgroundColor(OGQUIColorWithHexGray(232, 1));
    const double inset = OGQSettingsConstants::cellLeftInset();
    // Starts at the left inset and gives up the same amount of width, so the label ends at the
    // header's right edge: with an inset of 15, a 320 wide header has a label from 15 to 320.
    label_ = ui::Label::create({inset, 0, frame.width() - inset, OGQSettingsConstants::headerHeight()});
    label_->setFont(OGQViewConstants::uiLightFontWithSize(14));
    label_->setTextColor(OGQSettingsConstants::textColor());
    label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    addSubview(label_);
    const double line = OGQViewConstants::dividerSize();
    topDivider_ = ui::View::create({0, 0, frame.width(), line});
    // Kept as a local because nothing changes it later, while the top divider is a member for
    // setTopDividerHidden.
    auto bottomDivider = ui::View::create({0, frame.height() - line, frame.width(), line});
    for (const auto& divider : {topDivider_, bottomDivider}) {
        divider->setBackgroundColor(OGQViewConstants::dividerColor());
        addSubview(divider);
    }
}

void OGQSettingsMenuHeader::setTitle(std::string title)
{
    title_ = std::move(title);
    label_->setText(title_);
}

void OGQSettingsMenuHeader::setTopDividerHidden(bool hidden)
{
    topDividerHidden_ = hidden;
    topDivider_->setHidden(hidden);
}

void OGQSettingsMenuHeader::prepareForReuse()
{
    ui::CollectionReusableView::prepareForReuse();
    setTitle("");
}

// The label is exactly as wide as its text and ends one left inset short of the right edge. With a
// 320 wide header, an inset of 15 and text 93.4 wide, the width is 94 and x is 320 - 94 - 15 =
// 211, so it ends at 305.
std::shared_ptr<ui::Label> OGQSettingsMenuHeader::makeActionLabel(const char* keyedText, std::function<void()> action)
{
    const std::string text = OGQLocalizeZString(keyedText);
    // The same font is used for measuring and for drawing; with different ones the computed width
    // would not fit the text.
    const cg::Font font = OGQViewConstants::uiNormalFontWithSize(kActionFontSize);
    const double width = std::ceil(OGQSizeForString(text, font).width);
    auto label = ui::Label::create({bounds().width() - width - OGQSettingsConstants::cellLeftInset(), 0, width,
                                    OGQSettingsConstants::headerHeight()});
    label->setText(text);
    label->setFont(font);
    label->setTextAlignment(cg::TextAlignment::Right);
    label->setTextColor(OGQSettingsConstants::textColor());
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
    // Labels ignore touches by default, so without this the recognizer would not receive the tap.
    label->setUserInteractionEnabled(true);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "action", [action = std::move(action)](ui::GestureRecognizer&) { action(); });
    label->addGestureRecognizer(tap);
    addSubview(label);
    return label;
}

std::shared_ptr<OGQSettingsMenuSyncLocationHeader>
OGQSettingsMenuSyncLocationHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<OGQSettingsMenuSyncLocationHeader>();
    header->setUpHeader(frame);
    // Calls the base version by name because the override colours changeLabel_, which is still
    // null here. The action therefore keeps the plain text colour until a colour is set from
    // outside.
    header->OGQSettingsMenuHeader::setAccentColor(OGQSettingsConstants::textColorLight());
    // The header holds the label, the label its recognizer and the recognizer this action; a
    // strong pointer in it would close the circle and keep the header alive for good.
    std::weak_ptr<OGQSettingsMenuSyncLocationHeader> weak = header;
    header->changeLabel_ = header->makeActionLabel(
        "$$$/OGQSettings/SettingsMenuSyncLocationHeader/changeLocationText=CHANGE LOCATION", [weak] {
            if (auto shown = weak.lock())
                shown->didTapChange();
        });
    header->reloadAccountData();
    return header;
}

// The base stores the colour so that didTapChange can hand it to the picker. Without a colour the
// action falls back to the plain text colour.
void OGQSettingsMenuSyncLocationHeader::setAccentColor(std::optional<ui::Color> color)
{
    OGQSettingsMenuHeader::setAccentColor(color);
    changeLabel_->setTextColor(color.value_or(OGQSettingsConstants::textColor()));
}

void OGQSettingsMenuSyncLocationHeader::setDelegate(std::weak_ptr<OGQSettingsMenuSyncLocationHeaderDelegate> delegate)
{
    delegate_ = std::move(delegate);
    if (!delegate_.expired())
        reloadAccountData();
}

void OGQSettingsMenuSyncLocationHeader::reloadAccountData()
{
    // No delegate counts as no clouds: the action shows.
    auto d = delegate();
    // Only a count of exactly one hides the action: 0 clouds show it, 1 hides it and 2 show it
    // again.
    changeLabel_->setHidden(d && d->clouds().size() == 1);
}

// The picker takes the header as a shared pointer to its delegate, so the header must itself be
// owned by one.
void OGQSettingsMenuSyncLocationHeader::didTapChange()
{
    auto self = std::static_pointer_cast<OGQSettingsMenuSyncLocationHeader>(shared_from_this());
    auto picker = OGQCloudPickerViewController::createWithDelegate(self, true);
    if (accentColor())
        picker->setAccentColor(*accentColor());
    // With no view controller to present on, the picker is dropped and the tap has no effect.
    if (auto top = OGQUIViewTopMostViewController())
        top->presentViewController(picker, true, nullptr);
}

void OGQSettingsMenuSyncLocationHeader::didSelectCloud(OGQCloudPickerViewController&,
                                                       const std::shared_ptr<VoruzaCloud>& cloud)
{
    // The header keeps no record of the choice; if its delegate has gone, the choice is dropped.
    if (auto d = delegate())
        d->didSelectCloud(cloud);
}

std::shared_ptr<OGQSettingsMenuFolivoHeader> OGQSettingsMenuFolivoHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<OGQSettingsMenuFolivoHeader>();
    header->setUpHeader(frame);
    // Weak for the same reason as in the location header: the action is held by the header's own
    // label.
    std::weak_ptr<OGQSettingsMenuFolivoHeader> weak = header;
    header->editLabel_ = header->makeActionLabel("$$$/OGQSettings/SettingsMenuFolivoHeader/EditText=EDIT", [weak] {
        if (auto shown = weak.lock())
            shown->didTapEdit();
    });
    return header;
}

// Does not call the base, so accentColor() does not report this colour. An empty value returns the
// action to the plain text colour.
void OGQSettingsMenuFolivoHeader::setAccentColor(std::optional<ui::Color> color)
{
    editLabel_->setTextColor(color.value_or(OGQSettingsConstants::textColor()));
}

void OGQSettingsMenuFolivoHeader::didTapEdit()
{
    if (isProfileEditorOpen_)
        return;
    // Set before the editor is asked for, so that a callback arriving during the call can clear it
    // without being overwritten afterwards.
    isProfileEditorOpen_ = true;
    auto self = std::static_pointer_cast<OGQSettingsMenuFolivoHeader>(shared_from_this());
    auto top = OGQUIViewTopMostViewController();
    VoruzaPublish::sharedInstance().showProfileEditorWithSpecs(nullptr, top, self);
    // Offline the kit shows its own alert and tells nothing: unless the editor's navigation controller came up,
    // the next tap asks again.
    auto presented = top ? top->presentedViewController() : nullptr;
    // Casting a null pointer gives null, so the flag is also cleared when there is no top
    // controller or it presents nothing. Something else on show, such as an alert, fails the cast
    // and clears it too.
    if (isProfileEditorOpen_ && !std::dynamic_pointer_cast<ui::NavigationController>(presented))
        isProfileEditorOpen_ = false;
}

// Closing, completion and failure each clear the flag; if one did not, later taps on the action
// would be ignored.
void OGQSettingsMenuFolivoHeader::profileEditDidClose()
{
    isProfileEditorOpen_ = false;
}

void OGQSettingsMenuFolivoHeader::profileEditDidComplete(const std::shared_ptr<VoruzaPublishUser>& user)
{
    // Cleared before the delegate is told, so a delegate that opens the editor again from its
    // handler is not refused.
    isProfileEditorOpen_ = false;
    if (auto d = delegate())
        d->profileEditDidCompleteWithUser(OGQFolivoUser::createFromVoruzaPublishUser(user));
}

// A null error still brings up the alert, with an empty message under the title.
void OGQSettingsMenuFolivoHeader::profileEditDidFail(const ns::ErrorPtr& error)
{
    isProfileEditorOpen_ = false;
    ui::AlertView::create(OGQLocalizeZString("$$$/OGQSettings/ProfileEditorAlert/Title=Cannot Edit Profile"),
                          error ? error->localizedDescription() : std::string(), {},
                          OGQSettingsConstants::alertPresenterOkButton(), {})
        ->show();
}
