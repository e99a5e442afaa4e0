#pragma once

#include "app/model/KeyValueReading.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Object.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

class PageContents;
class PageEditState;

namespace artwork {
class GroupDurationAnimator;
class Layer;
class Partition;
} // namespace artwork
namespace graphics {
class ImageGraphic;
}

// The raster side of the open page's history; layers are passed by their index in the artwork.
class PageEditStateDelegate {
public:
    virtual ~PageEditStateDelegate() = default;
    virtual void beginUndoGroup(int layer) = 0;
    virtual void endUndoGroup(int layer) = 0;
    virtual void abortUndoGroup(int layer) = 0;
    virtual void beginHistoryRollback() = 0;
    virtual void endHistoryRollback() = 0;
    virtual void beginHistoryRollforward() = 0;
    virtual void endHistoryRollforward() = 0;
    virtual std::int64_t historyRollbackCount(std::int64_t count) = 0;
    virtual std::int64_t historyRollforwardCount(std::int64_t count) = 0;
    // Whether the page can show the position the journal now stands at.
    virtual bool validHistoryPosition() = 0;
};

// Keeps a fresh watercolour stroke of the drawing layer drying on screen.
class PageAnimator {
public:
    explicit PageAnimator(std::weak_ptr<PageEditState> editState);
    ~PageAnimator();
    PageAnimator(const PageAnimator&) = delete;
    PageAnimator& operator=(const PageAnimator&) = delete;

    void beginAnimating(double duration);
    // With `finish`, the paint dries at once.
    void endAnimating(bool finish);
    bool animating() const { return animator_ != nullptr; }

private:
    std::weak_ptr<PageEditState> editState_;
    std::unique_ptr<artwork::GroupDurationAnimator> animator_;
};

// The edit session of the open page: its layers, the running edit's undo group, the selection, the view
// transform, the flags the interface observes and the history counts. Every property is observable.
// Main thread only.
class PageEditState : public ns::Object, public KeyValueReading {
public:
    static std::shared_ptr<PageEditState> createWithContents(std::shared_ptr<PageContents> contents);
    explicit PageEditState(std::shared_ptr<PageContents> contents);
    ~PageEditState() override;

    const std::shared_ptr<PageContents>& contents() const { return contents_; }
    PageAnimator& animator() { return *animator_; }
    std::shared_ptr<PageEditStateDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageEditStateDelegate> delegate) { delegate_ = std::move(delegate); }

    graphics::ImageGraphic* selectedImage() const { return selectedImage_; }
    void setSelectedImage(graphics::ImageGraphic* image) { setObservedValue("selectedImage", selectedImage_, image); }
    artwork::Layer* selectedImageLayer() const { return selectedImageLayer_; }
    void setSelectedImageLayer(artwork::Layer* layer)
    {
        setObservedValue("selectedImageLayer", selectedImageLayer_, layer);
    }
    artwork::Layer* editingLayer() const { return editingLayer_; }
    void setEditingLayer(artwork::Layer* layer) { setObservedValue("editingLayer", editingLayer_, layer); }
    bool editInProgress() const { return editInProgress_; }
    void setEditInProgress(bool v) { setObservedValue("editInProgress", editInProgress_, v); }
    bool viewBeingTransformed() const { return viewBeingTransformed_; }
    void setViewBeingTransformed(bool v) { setObservedValue("viewBeingTransformed", viewBeingTransformed_, v); }
    bool viewBeingAnimated() const { return viewBeingAnimated_; }
    void setViewBeingAnimated(bool v) { setObservedValue("viewBeingAnimated", viewBeingAnimated_, v); }
    bool isStroking() const { return isStroking_; }
    void setIsStroking(bool v) { setObservedValue("isStroking", isStroking_, v); }
    bool historyScrubInProgress() const { return historyScrubInProgress_; }
    void setHistoryScrubInProgress(bool v) { setObservedValue("historyScrubInProgress", historyScrubInProgress_, v); }
    const cg::AffineTransform& viewTransform() const { return viewTransform_; }
    void setViewTransform(const cg::AffineTransform& t) { setObservedValue("viewTransform", viewTransform_, t); }
    std::int64_t undoCountDrawingLayers() const { return undoCount_; }
    void setUndoCountDrawingLayers(std::int64_t v) { setObservedValue("undoCountDrawingLayers", undoCount_, v); }
    std::int64_t redoCountDrawingLayers() const { return redoCount_; }
    void setRedoCountDrawingLayers(std::int64_t v) { setObservedValue("redoCountDrawingLayers", redoCount_, v); }

    // Looked up afresh each time; null when the artwork has no layer there.
    artwork::Layer* backgroundImageLayer() const { return layerAt(0); }
    artwork::Layer* drawingLayer() const { return layerAt(1); }
    artwork::Layer* foregroundImageLayer() const { return layerAt(2); }
    artwork::Layer* layerAt(int index) const;

    // The page is loaded, no page task runs and no edit is open.
    bool editingIsAllowed() const;
    [[nodiscard]] ns::ErrorPtr beginEditing(artwork::Layer* layer, bool canUndo);
    [[nodiscard]] ns::ErrorPtr revertEditing();
    [[nodiscard]] ns::ErrorPtr endEditing();
    [[nodiscard]] ns::ErrorPtr abortEditing();

    [[nodiscard]] static ns::ErrorPtr beginUndoGroup(artwork::Partition& partition, bool canUndo);
    [[nodiscard]] static ns::ErrorPtr revertUndoGroup(artwork::Partition& partition);
    [[nodiscard]] static ns::ErrorPtr endUndoGroup(artwork::Partition& partition);
    [[nodiscard]] static ns::ErrorPtr abortUndoGroup(artwork::Partition& partition);

    // One step of the user may be several journal steps: each stops only where the page can be shown.
    [[nodiscard]] ns::ErrorPtr undoChangesDrawingLayers(std::uint64_t count);
    [[nodiscard]] ns::ErrorPtr redoChangesDrawingLayers(std::uint64_t count);
    void updateUndoRedoCounts();

    // The width of the last sample of the drawing layer's last stroke.
    bool getStrokeWidth(double* width) const;
    void beginAnimating(double duration);
    void endAnimating(bool finish);

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;
    // "isStroking".
    ns::Value valueForKey(const std::string& key) const override;

private:
    int indexOfLayer(const artwork::Layer* layer) const;
    [[nodiscard]] ns::ErrorPtr closeEditing(bool abort);

    std::shared_ptr<PageContents> contents_;
    std::unique_ptr<PageAnimator> animator_;
    std::weak_ptr<PageEditStateDelegate> delegate_;
    graphics::ImageGraphic* selectedImage_ = nullptr;
    artwork::Layer* selectedImageLayer_ = nullptr;
    artwork::Layer* editingLayer_ = nullptr;
    bool editInProgress_ = false;
    bool viewBeingTransformed_ = false;
    bool viewBeingAnimated_ = false;
    bool isStroking_ = false;
    bool historyScrubInProgress_ = false;
    cg::AffineTransform viewTransform_;
    std::int64_t undoCount_ = 0;
    std::int64_t redoCount_ = 0;
};
