/*
 * Declares a view that is both the bar and the handler of its own controls, so button, slider and
 * tap events end in methods of the same object. It also acts as delegate of the image source menu
 * and of the popover, and both report the end of picking to one method. The controls, the two
 * send-to images, the popover and the image source delegate are held as members, and the observer
 * connections are kept in one vector.
 */
#pragma once

#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/View.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>
#include <vector>

// This class and the ui classes below are used here only through shared pointers and references,
// so forward declarations are enough.
class ImageSourceDelegate;
namespace ui {
class Button;
class GestureRecognizer;
class Slider;
} // namespace ui

// The bar of image actions at the bottom of the drawing screen in image mode: add, opacity, send to the
// other layer, delete and done. It shows and hides itself with the application mode. Main thread.
class ImageControllerView : public ui::View,
                            public MYRImageSourceMenuViewControllerDelegate,
                            public VoruzaCommonPopoverControllerDelegate {
public:
    // Instances come from here, since the constructor is protected and by itself leaves every
    // control null.
    static std::shared_ptr<ImageControllerView> initWithFrame(const ui::Rect& frame);
    ~ImageControllerView() override;
    const char* className() const override { return "ImageControllerView"; }

    static constexpr double kStripHeight = 44;

    void show(bool show, bool animate);
    void appModeChanged();
    void updateViewVisibilityAndInteraction();

    void addButtonUp(const std::shared_ptr<ui::View>& sender);
    void deleteButtonUp();
    void doneButtonTapped();
    void sendToButtonUp();
    void sliderValueChanged(ui::Slider& slider);
    void handleSliderTap(ui::GestureRecognizer& recognizer);

    // Overrides the default search for the touched view, so the bar itself has a say in which
    // points it takes.
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

    bool imageSourceMultipleSelectionEnabled() override { return true; }
    void viewControllerDoneImagePicking() override;
    // A popover that is dismissed ends picking in the same way as the menu's own report, so
    // whatever has to follow picking belongs in viewControllerDoneImagePicking and not here.
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override
    {
        viewControllerDoneImagePicking();
    }

    // The getters return references to the members themselves: copy the pointer to keep a control
    // beyond the life of this view, and expect null before the control is created.
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }
    const std::shared_ptr<ui::Button>& opacityButton() const { return opacityButton_; }
    const std::shared_ptr<ui::Slider>& opacitySlider() const { return opacitySlider_; }
    const std::shared_ptr<ui::Button>& sendToButton() const { return sendToButton_; }
    const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    const cg::Image& sendToBackgroundImage() const { return sendToBackgroundImage_; }
    const cg::Image& sendToForegroundImage() const { return sendToForegroundImage_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& imageMenuPopover() const { return imageMenuPopover_; }
    const std::shared_ptr<ImageSourceDelegate>& imageSourceDelegate() const { return imageSourceDelegate_; }

protected:
    // Lets ui::View construct the object although the constructor is protected.
    friend class ui::View;
    ImageControllerView() = default;

private:
    void createViews(const ui::Rect& bounds);
    std::shared_ptr<ui::View> addDivider(const ui::Rect& frame);
    void addObservers();
    void removeObservers();
    // The translation that puts the strip's top edge at the bottom of the screen.
    ui::AffineTransform offscreenTransform() const;

    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::Button> addButton_;
    std::shared_ptr<ui::Button> opacityButton_;
    std::shared_ptr<ui::Slider> opacitySlider_;
    std::shared_ptr<ui::Button> sendToButton_;
    std::shared_ptr<ui::Button> deleteButton_;
    std::shared_ptr<ui::Button> doneButton_;
    cg::Image sendToBackgroundImage_;
    cg::Image sendToForegroundImage_;
    std::shared_ptr<VoruzaCommonPopoverController> imageMenuPopover_;
    std::shared_ptr<ImageSourceDelegate> imageSourceDelegate_;
    std::vector<ns::Connection> observers_; // the model's mode and edit state
};
