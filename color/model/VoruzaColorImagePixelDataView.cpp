/*
 * Renders a view's layer into an opaque image context at the main screen's scale and hands the
 * result back relabelled as scale 1.
 */
#include "color/model/VoruzaColorImagePixelData.h"

#include "platform/ca/Compositor.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

cg::Image VoruzaColorImagePixelData::createSourceImageWithView(ui::View& view)
{
    const cg::Size size = view.bounds().size;
    ui::graphicsBeginImageContextWithOptions(size, true, ui::Screen::mainScreen()->scale());
    if (auto* context = ui::graphicsGetCurrentContext()) {
        ca::Compositor::renderInContext(*view.layer(), *context);
    }
    cg::Image image = ui::graphicsGetImageFromCurrentImageContext();
    // Closes the context begun above, so the image has to be taken first.
    ui::graphicsEndImageContext();
    if (image.scale() != 1) {
        return image.withScale(1, image.orientation());
    }
    return image;
}
