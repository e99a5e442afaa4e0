/*
 * Inserts images from several sources at the middle of the drawing canvas and reports insertions
 * to analytics. The add methods hand their image or asset to ImageCommands with the canvas size,
 * its view-to-target mapping and the insertion point. These are read from the current host on each
 * call and nothing is stored here, so without a canvas they become zeros and the command is still
 * issued.
 */
#include "app/drawing/ImageSourceDelegate.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"

#include <cmath>

namespace {
std::shared_ptr<PellocCanvasView> canvasView()
{
    auto host = DrawingScreenHost::current();
    auto container = host ? host->pellocContainerView() : nullptr;
    return container ? container->canvasView() : nullptr;
}
} // namespace

cg::Size ImageSourceDelegate::viewSize() const
{
    auto canvas = canvasView();
    return canvas ? canvas->bounds().size : cg::Size{0, 0};
}

cg::AffineTransform ImageSourceDelegate::transform() const
{
    auto canvas = canvasView();
    // The fallback is all zeros, not the identity: it maps every point to (0, 0).
    return canvas ? canvas->viewToTargetTransform() : cg::AffineTransform{0, 0, 0, 0, 0, 0};
}

cg::Point ImageSourceDelegate::location() const
{
    const cg::Size size = viewSize();
    // In view points, rounded to whole numbers with halves going up: a canvas of 1024 by 767 gives
    // (512, 384).
    return {std::round(float(size.width) / 2.0f), std::round(float(size.height) / 2.0f)};
}

void ImageSourceDelegate::addImage(const cg::Image& image, const std::optional<std::string>& originalImageName)
{
    ImageCommands::insertImage(image, originalImageName, viewSize(), transform(), location());
}

void ImageSourceDelegate::addImage(const std::shared_ptr<VoruzaAssetFile>& asset,
                                   const std::shared_ptr<TWKCommandResponder>& responder)
{
    ImageCommands::insertImage(asset, viewSize(), transform(), location(), responder);
}

void ImageSourceDelegate::addMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset,
                                         const std::shared_ptr<TWKCommandResponder>& responder)
{
    ImageCommands::insertMarketImage(asset, viewSize(), transform(), location(), responder);
}

void ImageSourceDelegate::addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& asset,
                                         const std::shared_ptr<TWKCommandResponder>& responder)
{
    ImageCommands::insertLumaroImage(asset, viewSize(), transform(), location(), responder);
}

void ImageSourceDelegate::showProgressIndicator()
{
    // Does nothing when no drawing screen is current.
    if (auto host = DrawingScreenHost::current())
        host->showProgressIndicator();
}

void ImageSourceDelegate::hideProgressIndicator()
{
    if (auto host = DrawingScreenHost::current())
        host->hideProgressIndicator();
}

// The numbers must stay in step with the callers' source values, as nothing here checks them. Any
// other number gives an empty id.
std::string ImageSourceDelegate::mapToAnalyticsId(long source)
{
    switch (source) {
    case 0:
        return "cameraRoll";
    case 1:
        return "camera";
    case 2:
        return "fileBrowser";
    case 3:
        return "market";
    case 4:
        return "clipboard";
    default:
        return {};
    }
}

void ImageSourceDelegate::trackImageAnalytics(long source, long imageCount)
{
    // An unknown source does not stop the event; it goes out with the empty id. The count is
    // widened to 64 bits, whatever the platform's size of long.
    AnalyticService::trackWorkflow(kAnalyticPageWorkflow, kAnalyticPageActionImageInsertedValue, std::nullopt,
                                   mapToAnalyticsId(source),
                                   ns::Dictionary::create({{kAnalyticImagesKey, ns::Value(std::int64_t(imageCount))}}));
}
