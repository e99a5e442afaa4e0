#include "device/ruler/VoruzaDeviceStravenShapeView.h"

std::shared_ptr<VoruzaDeviceStravenShapeView>
VoruzaDeviceStravenShapeView::create(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                     VoruzaDeviceStravenShapeTraceable traceable)
{
    return makeShapeView<VoruzaDeviceStravenShapeView>(frame, std::move(shapeID), traceable);
}

VoruzaDeviceStravenShapeView::VoruzaDeviceStravenShapeView(std::optional<ns::UUID> shapeID,
                                                           VoruzaDeviceStravenShapeTraceable traceable)
    : shapeID_(std::move(shapeID)), traceable_(traceable == VoruzaDeviceStravenShapeTraceable::Yes)
{
}

void VoruzaDeviceStravenShapeView::finishCreation(const ui::Rect& frame)
{
    setFrame(frame);
    referenceSize_ = bounds().size;
    originalBounds_ = bounds();
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setClipsToBounds(false);
    setUserInteractionEnabled(false);
}

void VoruzaDeviceStravenShapeView::moveToolIconToCenterPoint(ui::Point center, Show show, Activate activate, Animate)
{
    // Animations set their final values at once here, so both forms place the view alike.
    setCenter(center);
    setAlpha(show == Show::Yes ? 1 : 0);
    setBounds(originalBounds_);
    if (activate == Activate::Yes) {
        this->activate();
    } else {
        deactivate();
    }
}

void VoruzaDeviceStravenShapeView::resetTool()
{
    setBounds(originalBounds_);
    setTransform(ui::AffineTransform::identity());
    setNeedsDisplay();
}
