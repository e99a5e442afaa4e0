#pragma once

#include "imagepanel/sources/MYRImageAction.h"
#include "platform/ui/system/ImagePickerController.h"

// Takes a photo with the camera, saves it to the saved-photos album and places it as "Camera photo". A camera
// that is missing, busy or refused gets its alert and ends the pick.
class MYRCameraCaptureAction : public MYRImageAction, public ui::ImagePickerControllerDelegate {
public:
    static std::shared_ptr<MYRCameraCaptureAction> create() { return std::make_shared<MYRCameraCaptureAction>(); }
    // One camera picker for the whole process, made at first use.
    static std::shared_ptr<ui::ImagePickerController> picker();

    void runAction() override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
};
