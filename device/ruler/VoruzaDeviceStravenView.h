/*
 * Declares the ruler view, which keeps one active shape view, one accessory and the delegates that
 * shape views need. Callers get an instance from a factory, hand over the delegates and then
 * switch tools; delegates set later are passed on to the tool already shown. The view also acts as
 * a gesture delegate, limiting touches to its pad.
 */
#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

class VoruzaDeviceStravenShapeView;
class VoruzaDeviceStravenShapeViewDelegate;
class VoruzaDeviceStravenShapeViewSnappingDelegate;
class VoruzaDeviceStravenPerspectiveDelegate;

// The ruler on the screen: placed only through its transform (its frame is centred on the origin), it
// carries the ruler body and the active shape above the ruler's centre.
class VoruzaDeviceStravenView : public ui::View, public ui::GestureRecognizerDelegate {
public:
    // Sized for the device's model.
    static std::shared_ptr<VoruzaDeviceStravenView> stravenView();
    static ui::Size sizeForMachine(const std::string& machine);
    // Takes the frame as given; stravenView() is the variant that picks the size and centres the
    // frame on the origin.
    static std::shared_ptr<VoruzaDeviceStravenView> create(const ui::Rect& frame);

    const std::shared_ptr<ui::View>& gesturePad() const { return gesturePad_; }
    const std::shared_ptr<VoruzaDeviceStravenShapeView>& activeHandle() const { return activeHandle_; }
    // Vertical distance from the ruler's centre to the shape's icon, negative because y grows
    // downwards: -180 when presented by the touch rings, -250 otherwise.
    double shapeOffset() const { return shapeOffset_; }
    bool presentedByTouchStraven() const { return presentedByTouchStraven_; }
    void setPresentedByTouchStraven(bool presented);
    const std::shared_ptr<ui::View>& thumbAccessoryView() const { return thumbAccessoryView_; }
    void setThumbAccessoryView(std::shared_ptr<ui::View> view);

    // The controller, given to every shape view shown.
    void setToolDelegate(std::weak_ptr<VoruzaDeviceStravenShapeViewDelegate> delegate,
                         std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snapping);
    void setPerspectiveDelegate(std::weak_ptr<VoruzaDeviceStravenPerspectiveDelegate> delegate)
    {
        perspectiveDelegate_ = std::move(delegate);
    }

    ui::Rect lineFrameRect() const;
    ui::Rect basicShapeFrameRect() const;
    ui::Rect shapeFrameRect() const;

    enum class Animated { No, Yes };
    // A null tool only removes the current one and leaves activeHandle() null.
    void switchToTool(const std::shared_ptr<VoruzaDeviceStravenShapeView>& tool, Animated animated);
    void updateAccentColor();

    bool pointInside(ui::Point point, ui::Event* event) const override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) override;
    // Lets the recognizers that have this view as delegate run alongside others instead of
    // blocking them.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }

protected:
    // Instances are made through make<>, for which ui::View is a friend. build() has to follow,
    // since the touch filter dereferences gesturePad_ without a null check.
    VoruzaDeviceStravenView() = default;
    friend class ui::View;

private:
    void build();

    std::shared_ptr<ui::View> gesturePad_;
    std::shared_ptr<VoruzaDeviceStravenShapeView> activeHandle_;
    double shapeOffset_ = -250;
    bool presentedByTouchStraven_ = false;
    std::shared_ptr<ui::View> thumbAccessoryView_;
    // Held weakly, so the ruler does not keep its delegates alive, and stored here so that each
    // tool switched in later can be given them.
    std::weak_ptr<VoruzaDeviceStravenShapeViewDelegate> toolDelegate_;
    std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snappingDelegate_;
    std::weak_ptr<VoruzaDeviceStravenPerspectiveDelegate> perspectiveDelegate_;
};
