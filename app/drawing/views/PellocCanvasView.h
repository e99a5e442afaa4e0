#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <vector>

// The view the engine draws the open page into: its layer is the GPU sequence layer that the page artwork
// view shows its render groups in. It converts between view points and artwork coordinates and reads
// back what it shows. "contentsAreReady" is observable. Main thread only.
class PellocCanvasView : public ui::View {
public:
    static std::shared_ptr<PellocCanvasView> create(const ui::Rect& frame);
    const char* className() const override { return "PellocCanvasView"; }
    ~PellocCanvasView() override;

    bool contentsAreReady() const { return contentsAreReady_; }
    void setContentsAreReady(bool ready) { setObservedValue("contentsAreReady", contentsAreReady_, ready); }
    void updateContentsAreReady();

    // All zeros when there is no page artwork view.
    ui::AffineTransform viewToTargetTransform() const;
    ui::Point viewToTarget(ui::Point point) const;
    ui::Point targetToView(ui::Point point) const;
    // From coordinates centred on the view, y up, to view points, and back.
    ui::AffineTransform viewFromCenteredTransform() const;
    ui::AffineTransform centeredFromViewTransform() const;

    // What the canvas shows, at scale 1 and mirrored down (the read-back rows are bottom-up); a null image
    // when the pixels cannot be had.
    cg::Image artworkImage() const;
    // Only while a loaded page is open.
    void showBackgroundLayer(bool show);
    bool shouldAcceptCopyOrPasteInView(const ui::View* view) const { return view == this; }

    PellocCanvasView() = default;

protected:
    ca::LayerPtr layerClass() const override;

private:
    void setUp();
    void addObservers();
    void removeObservers();

    bool contentsAreReady_ = false;
    ns::Connection contentsAreReadyObserver_; // the model's page artwork view's
};

// An image over RGBA pixels (premultiplied, alpha last, bytes in R, G, B, A order). The image owns the
// buffer from here on; on any failure the buffer is released and the image is null.
cg::Image newImageFromPixels(std::vector<std::uint8_t>&& pixels, int width, int height, std::size_t bytesPerRow);
