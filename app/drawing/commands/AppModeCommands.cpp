/*
 * Switches the application mode and keeps the image selection in step with it. The selection in
 * the page edit state is updated first and the model's mode last, so whoever observes the mode
 * finds the selection already settled. The second overload also sets the rendition cache size.
 */
#include "app/drawing/commands/AppModeCommands.h"

#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "app/page/PageRenditionManager.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/ImageGraphic.h"

namespace {

// The top image of the layer, when it sits directly in that engine layer.
graphics::ImageGraphic* topImage(artwork::Layer* layer)
{
    graphics::ImageGraphic* image = ImageOperations::findTopImageOnLayer(layer);
    if (!image || !layer || !dynamic_cast<artwork::Layer*>(image->parent()))
        return nullptr;
    return image;
}
} // namespace

void AppModeCommands::setAppMode(AppMode mode)
{
    auto model = Model::instance();
    if (!model || model->appMode() == mode)
        return;
    if (auto state = model->pageEditState()) {
        if (mode == AppMode::Image) {
            artwork::Layer* layer = state->foregroundImageLayer();
            graphics::ImageGraphic* image = topImage(layer);
            // The background layer is tried only when the foreground one yields no image. If
            // neither does, the selection is left as it was and the mode still changes.
            if (!image) {
                layer = state->backgroundImageLayer();
                image = topImage(layer);
            }
            if (image) {
                state->setSelectedImage(image);
                state->setSelectedImageLayer(layer);
            }
        } else if (model->appMode() == AppMode::Image) {
            // Reached only when leaving image mode; switches between two other modes do not touch
            // the selection.
            state->setSelectedImage(nullptr);
            state->setSelectedImageLayer(nullptr);
        }
    }
    model->setAppMode(mode);
}

void AppModeCommands::setAppMode(AppMode mode, bool useLargePageRenditionCache)
{
    setAppMode(mode);
    // Applied even when the mode was already set, because the early return above ends only the
    // inner call.
    if (auto model = Model::instance(); model && model->pageRenditions())
        model->pageRenditions()->setUseLargeCache(useLargePageRenditionCache);
}
