// The project viewer's appreciation badge and its adult-content gate.
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/people/VoruzaPublishSettings.h"
#include "publish/viewers/GXMatureContentGate.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <cmath>

namespace {

constexpr double kBadgeSide = 91;

} // namespace

// Builds the badge with the pictures and titles of all its states; updateAppreciateButton later
// picks among them. The left edge is rounded down to a whole point: at a width of 320, (320 - 91)
// / 2 = 114.5 gives 114.
void VoruzaPublishProjectDisplayViewController::createAppreciateButton()
{
    const double width = tempProjectView_ ? tempProjectView_->bounds().width() : view()->bounds().width();
    appreciateButton_ = GXButton::create({std::floor((width - kBadgeSide) / 2), 0, kBadgeSide, kBadgeSide});
    // Both side margins stretch, so the badge stays centred when a pad changes the width.
    if (isPad())
        appreciateButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                               ui::ViewAutoresizingFlexibleRightMargin);
    using project_viewer::kitImage;
    const std::string appreciate =
        project_viewer::text("IDS_FOLIVOSDK_PROJECT_APPRECIATE_BUTTON_APPRECIATE_TEXT", "APPRECIATE\nTHIS");
    const std::string thanks =
        project_viewer::text("IDS_FOLIVOSDK_PROJECT_APPRECIATE_BUTTON_THANK_YOU_TEXT", "THANK\nYOU");
    // Selected and disabled together is a state of its own, so it gets its own picture and title;
    // a thanked badge that is disabled still says thank you.
    const unsigned long selectedDisabled = ui::ControlStateSelected | ui::ControlStateDisabled;
    appreciateButton_->setBackgroundImage(kitImage("general_badge_appreciate_lg"), ui::ControlStateNormal);
    appreciateButton_->setBackgroundImage(kitImage("general_badge_appreciate_lg_disabled"), ui::ControlStateDisabled);
    appreciateButton_->setBackgroundImage(kitImage("general_badge_thank_you_lg"), ui::ControlStateSelected);
    appreciateButton_->setBackgroundImage(kitImage("general_badge_thank_you_lg"), selectedDisabled);
    appreciateButton_->setTitle(appreciate, ui::ControlStateNormal);
    appreciateButton_->setTitle(appreciate, ui::ControlStateDisabled);
    appreciateButton_->setTitle(thanks, ui::ControlStateSelected);
    appreciateButton_->setTitle(thanks, selectedDisabled);
    // The dimmed tint of an alert or a popover does not recolour the title.
    appreciateButton_->setAdjustsTitleColorForTintColorChanges(false);
    appreciateButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    appreciateButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    appreciateButton_->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
    appreciateButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Center);
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    appreciateButton_->addAction(ui::ControlEventTouchUpInside, self,
                                 &VoruzaPublishProjectDisplayViewController::appreciateProject);
}

// Brings the badge in line with appreciated_, the one flag that decides its look. Call it after
// each change of the flag; it does nothing before the badge exists.
void VoruzaPublishProjectDisplayViewController::updateAppreciateButton()
{
    if (!appreciateButton_)
        return;
    // The title is looked up by the flag and not by the button's current state, because the
    // selection changes only at the end of this method.
    const auto title =
        appreciateButton_->titleForState(appreciated_ ? ui::ControlStateSelected : ui::ControlStateNormal).value_or("");
    auto& label = appreciateButton_->titleLabel();
    // Zero means no line limit, so "APPRECIATE\nTHIS" may take its two lines. A translation
    // without a line break is held to one line and shrinks to fit.
    label->setNumberOfLines(title.find('\n') != std::string::npos ? 0 : 1);
    label->setFont(cg::Font::systemFont(appreciated_ ? 14 : 10));
    // The appreciate text sits in the badge's lower part, under its glyph; the thank-you text in its middle.
    appreciateButton_->setTitleEdgeInsets(appreciated_ ? ui::EdgeInsets{10, 9, 8, 8} : ui::EdgeInsets{42, 9, 8, 8});
    // A thanked badge ignores taps without being disabled, so it keeps its selected look and
    // cannot send a second appreciation.
    appreciateButton_->setUserInteractionEnabled(!appreciated_);
    appreciateButton_->setSelected(appreciated_);
}

// Shows the thank-you at once and takes it back if the request fails. A project without an id is
// left alone, as there is nothing to send.
void VoruzaPublishProjectDisplayViewController::appreciateProject()
{
    if (projectId_.isNull())
        return;
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    if (!project_viewer::signedIn()) {
        // Signed out, a thank-you would be a success that never happened: the badge waits for the sign-in, and
        // the appreciation goes once the person is in.
        auto custom = customizationDelegate();
        // Without a host that can ask for a sign-in, the tap has no effect.
        if (!custom || !custom->implementsRequestLoginWithCompletion())
            return;
        custom->requestLoginWithCompletion([weak] {
            auto self = weak.lock();
            // The completion alone does not prove a sign-in, so it is checked again. The flag is
            // checked too, since the project may have been appreciated in the meantime.
            if (self && project_viewer::signedIn() && !self->appreciated_)
                self->appreciateProject();
        });
        return;
    }
    if (auto host = delegate())
        host->projectWillAppreciate();
    // Set before the request goes out, so the badge already refuses taps while the reply is
    // pending.
    appreciated_ = true;
    updateAppreciateButton();
    VoruzaPublishProject::appreciateProjectWithId(
        projectId_, [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // Only a reply with a result counts as success. A missing reply is treated as a
            // failure and reaches the host with a null error.
            if (response && response->result) {
                if (auto host = self->delegate())
                    host->projectAppreciateSucceeded();
                return;
            }
            // The flag goes back before the badge is redrawn, which makes it tappable for another
            // try.
            self->appreciated_ = false;
            self->updateAppreciateButton();
            if (auto host = self->delegate())
                host->projectAppreciateFailed(response ? response->error : nullptr);
        });
}

// Guards against a second alert when layout asks repeatedly; raiseMatureContentAlert itself has no
// such check and shows one each time it is called.
void VoruzaPublishProjectDisplayViewController::showMatureContentAlertWithAccess(long access)
{
    if (matureContentAlertDidShow_)
        return;
    raiseMatureContentAlert(access);
}

// Builds the gate's alert and acts on the choice. The handler holds the screen weakly, so a choice
// made after the screen is gone does nothing.
void VoruzaPublishProjectDisplayViewController::raiseMatureContentAlert(long access)
{
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    auto alert = GXMatureContentAlert(access, GXGatedContent::Project, [weak, access](GXGateChoice choice) {
        auto self = weak.lock();
        if (!self)
            return;
        switch (choice) {
        case GXGateChoice::GoBack:
            self->closeOrGoBack();
            return;
        case GXGateChoice::LogIn: {
            // A sign-in that ends without lifting the gate (closed, failed, or none to ask) brings the alert
            // back on the next layout, so the screen is never left empty without a way out.
            self->matureContentAlertDidShow_ = false;
            auto custom = self->customizationDelegate();
            if (!custom || !custom->implementsRequestLoginWithCompletion()) {
                // With nobody to ask for a sign-in the alert returns straight away, which works
                // only because the flag was cleared just above.
                self->showMatureContentAlertWithAccess(access);
                return;
            }
            custom->requestLoginWithCompletion([weak] {
                if (auto screen = weak.lock())
                    screen->didLoginForMatureContent();
            });
            return;
        }
        case GXGateChoice::TurnOffSafeBrowsing: {
            // The local copy is opened before the settings request, because the rebuild in the
            // reply reads it.
            if (self->project_)
                self->project_->matureAccess = 0;
            VoruzaPublishSettings::updateBrowsingSettingsWithParams(
                ns::Dictionary::create({{"safe", ns::Value(false)}}),
                [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>&) {
                    // Laid out from the local copy whatever the network answered.
                    if (auto screen = weak.lock())
                        screen->rebuildProjectView();
                });
            return;
        }
        }
    });
    // With no alert to show, the flag stays as it was, so a later call can try again.
    if (!alert)
        return;
    matureContentAlertDidShow_ = true;
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    // The alert goes above whatever this screen is already presenting, since a controller cannot
    // present two at once. The screen itself is the fallback.
    auto top = GXViewUtilities::topMostViewControllerFromViewController(self);
    (top ? top : self)->presentViewController(alert, true);
}
