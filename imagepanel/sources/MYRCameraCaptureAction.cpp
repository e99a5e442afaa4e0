/*
 * Presents the system camera and hands the photo taken to the receiver. runAction checks
 * permission and availability, makes this action the delegate of the shared picker and returns,
 * leaving the pick open until a delegate callback arrives. Both callbacks dismiss the picker
 * before they call doneStrategy; a refused start shows an alert and calls doneStrategy at once.
 */
#include "imagepanel/sources/MYRCameraCaptureAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/MYRResources.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/containers/AlertView.h"

namespace {

// Analytics source of the camera.
constexpr long kCameraSource = 1;

void showAlert(const char* title, const char* message)
{
    ui::AlertView::create(myr::LocalizeZString(title), myr::LocalizeZString(message), {},
                          TWKAlertPresenterStrings::alertPresenterOkButton(), {})
        ->show();
}

void dismissPicker(ui::ImagePickerController& picker)
{
    if (auto* presenting = picker.presentingViewController())
        presenting->dismissViewControllerAnimated(true);
}

} // namespace

std::shared_ptr<ui::ImagePickerController> MYRCameraCaptureAction::picker()
{
    static const std::shared_ptr<ui::ImagePickerController> camera = [] {
        auto p = ui::ImagePickerController::create();
        p->setSourceType(ui::ImagePickerControllerSourceType::Camera);
        return p;
    }();
    return camera;
}

void MYRCameraCaptureAction::runAction()
{
    auto self = std::static_pointer_cast<MYRCameraCaptureAction>(shared_from_this());
    const bool available =
        ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera);
    const ui::AuthorizationStatus status = ui::ImagePickerController::cameraDevice()->authorizationStatusForVideo();
    // NotDetermined passes, because the system puts its own permission question when the camera is
    // first used.
    const bool permitted =
        status == ui::AuthorizationStatus::Authorized || status == ui::AuthorizationStatus::NotDetermined;
    if (available && permitted) {
        auto camera = picker();
        // The picker outlives each action, so the delegate has to be set on every run, or the
        // callbacks would go to an earlier action. The reference is weak: the picker does not keep
        // this action alive.
        camera->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self));
        if (auto top = twk::UIViewTopMostViewController())
            top->presentViewController(camera, true);
        return;
    }
    // Permission decides the text: a refused status gets the access alert even when the camera is
    // also unavailable, and the in-use alert means permitted but not available.
    if (permitted)
        showAlert("$$$/MYRCameraCaptureAction/cameraAlertAvailable/alertTitle=Camera Already in Use",
                  "$$$/MYRCameraCaptureAction/cameraAlertAvailable/alertMessage=Failed to access Camera; please "
                  "ensure no other applications are currently accessing the Camera.");
    else
        showAlert("$$$/MYRCameraCaptureAction/cameraAlertAuthorized/alertTitle=Need Camera Access",
                  "$$$/MYRCameraCaptureAction/cameraAlertAuthorized/alertMessage=Failed to access Camera; please "
                  "enable Photos access in iOS Privacy Settings.");
    doneStrategy();
}

void MYRCameraCaptureAction::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                const ui::ImagePickerMediaInfo& info)
{
    // Holds the action until the end of the method, whatever the dismissal or doneStrategy
    // releases.
    auto self = shared_from_this();
    auto receiver = imageSourceDelegate();
    if (receiver)
        receiver->showProgressIndicator();
    // The photo goes to the album even when there is no receiver left to place it.
    ui::imageWriteToSavedPhotosAlbum(info.originalImage);
    if (receiver) {
        receiver->addImage(info.originalImage,
                           myr::LocalizeZString("$$$/MYRCameraCaptureAction/cameraCaptureFilename=Camera photo"));
        receiver->trackImageAnalytics(kCameraSource, 1);
    }
    dismissPicker(picker);
    if (receiver)
        receiver->hideProgressIndicator();
    doneStrategy();
}

void MYRCameraCaptureAction::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    auto self = shared_from_this();
    dismissPicker(picker);
    doneStrategy();
}
