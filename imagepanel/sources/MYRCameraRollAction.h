#pragma once

#include "imagepanel/sources/MYRImageAction.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/ViewController.h"

// Places one picture of the photo library at its full-screen size under its file name. The picker takes the
// menu's place in its popover (on a pad beside it, in a popover of its own); a cancel brings the same menu back.
class MYRCameraRollAction : public MYRImageAction,
                            public ui::ImagePickerControllerDelegate,
                            public ui::PopoverControllerDelegate,
                            public ui::PopoverPresentationControllerDelegate {
public:
    static std::shared_ptr<MYRCameraRollAction> create() { return std::make_shared<MYRCameraRollAction>(); }

    // A photo-library picker without editing, its bars in the light interface font.
    static std::shared_ptr<ui::ImagePickerController> picker();
    static void customizePicker();

    // A refused library or no album gets its alert, and the menu stays.
    void runAction() override;
    void presentPicker(const std::shared_ptr<ui::ImagePickerController>& picker);
    void addAsset(const ui::PhotoAssetPtr& asset);

    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void navigationControllerWillShowViewController(ui::NavigationController&, ui::ViewController&,
                                                    bool animated) override;
    void popoverPresentationControllerDidDismissPopover(ui::PopoverPresentationController&) override;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;

    // The system popover that shows the picker on a pad before system version 8.
    const std::shared_ptr<ui::PopoverController>& presentingUIPopoverController() const { return systemPopover_; }
    // The menu the picker replaced, held until the picker closes.
    const std::shared_ptr<ui::ViewController>& imageMenuViewController() const { return menu_; }

private:
    void closePicker(ui::ImagePickerController& picker);
    void lookUp(const std::string& url);
    void walkPhotoStreams(const std::string& url);
    // Nothing to add: the pick still ends.
    void nothingFound();

    std::shared_ptr<ui::ViewController> menu_;
    std::shared_ptr<ui::PopoverController> systemPopover_;
};
