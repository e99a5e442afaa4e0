/*
 * Brings the page's image selection into line with the new mode, then switches the model to it.
 */
#include "app/drawing/AppModeCommands.h"

#include "app/drawing/ImageOperations.h"
#include "app/drawing/PageEditState.h"
#include "app/model/Model.h"

void AppModeCommands::setAppMode(std::int32_t mode)
{
    auto model = Model::instance();
    if (!model || model->appMode() == mode)
        return;
    if (auto state = model->pageEditState()) {
        if (mode == 6) {
            artwork::Layer* layer = state->foregroundImageLayer();
            graphics::ImageGraphic* image = ImageOperations::findTopImageOnLayer(layer);
            if (!image) {
                layer = state->backgroundImageLayer();
                image = ImageOperations::findTopImageOnLayer(layer);
            }
            state->setSelectedImage(image);
            // With no image on either layer the layer is cleared too, although the search ended on
            // the background layer.
            state->setSelectedImageLayer(image ? layer : nullptr);
        } else if (model->appMode() == 6) {
            state->setSelectedImage(nullptr);
            state->setSelectedImageLayer(nullptr);
        }
    }
    // Set last, so observers of the mode find the selection updated.
    model->setAppMode(mode);
}
