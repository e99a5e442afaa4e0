#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/drawing/state/PageEditState.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IOSLayeredGraphicView;
class PageContents;
class PageRenditionDataProvider;

namespace artwork {
class Artwork;
}
namespace ca {
class Layer;
}
namespace graphics {
class Graphic;
}

// The one bridge between the open page and the engine's layered view. It keeps the drawing layer's raster
// journal in step with the vector history and knows at which positions that history can stop. Positions
// count the drawing layer's children. Main thread only; "contentsAreReady" is observable.
class PageArtworkView : public ns::Object, public PageEditStateDelegate {
public:
    static std::shared_ptr<PageArtworkView> create();
    PageArtworkView();
    ~PageArtworkView() override;

    // States: saved state key to file path, or none. Every argument empty detaches.
    void attachPage(std::shared_ptr<PageContents> contents, std::shared_ptr<PageEditState> editState,
                    const ns::DictionaryPtr& states);
    void detachPage() { attachPage(nullptr, nullptr, nullptr); }
    // Hands every saved raster state of the drawing layer to the block: the key and the file, or no file
    // for a state kept unchanged from the page's saved ones. False when the newest state could not be
    // written, so that the save fails instead of leaving it out.
    bool
    enumerateStates(const std::function<void(const std::string& key, const std::optional<std::string>& path)>& block);
    void updateStates(const ns::DictionaryPtr& states);
    void attachToLayer(const std::shared_ptr<ca::Layer>& layer);
    void showBackgroundLayer(bool show);

    cg::AffineTransform viewToTargetTransform() const;
    cg::Point viewToTarget(cg::Point point) const;
    cg::Point targetToView(cg::Point point) const;
    static cg::AffineTransform viewFromCenteredTransform();

    // A provider of the view's layer groups for a new rendition; it holds the rendition lock until invalidated.
    std::shared_ptr<PageRenditionDataProvider> createRenditionDataProvider();
    void lockForRendition() { ++renditionLock_; }
    void unlockForRendition() { --renditionLock_; }
    std::int64_t renditionLock() const { return renditionLock_; }

    bool contentsAreReady() const { return contentsAreReady_; }
    void setContentsAreReady(bool ready) { setObservedValue("contentsAreReady", contentsAreReady_, ready); }

    bool shouldSaveState() const;
    static bool shouldSaveState(const graphics::Graphic& graphic);
    const std::optional<std::string>& acquireTemporaryDirectory();
    void releaseTemporaryDirectory();

    const std::shared_ptr<IOSLayeredGraphicView>& view() const { return view_; }
    const std::shared_ptr<PageContents>& contents() const { return contents_; }
    const std::shared_ptr<PageEditState>& editState() const { return editState_; }
    const std::vector<std::uint64_t>& undoPositions() const { return undoPositions_; }
    bool enableJournal() const { return enableJournal_; }
    const std::optional<std::string>& tmpPath() const { return tmpPath_; }

    // Delegate of the edit state; only the drawing layer, index 1, is mirrored.
    void beginUndoGroup(int layer) override;
    void endUndoGroup(int layer) override;
    void abortUndoGroup(int layer) override;
    void beginHistoryRollback() override;
    void endHistoryRollback() override {}
    void beginHistoryRollforward() override;
    void endHistoryRollforward() override;
    std::int64_t historyRollbackCount(std::int64_t count) override;
    std::int64_t historyRollforwardCount(std::int64_t count) override;
    bool validHistoryPosition() override;

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

private:
    void addObservers();
    void removeObservers();
    void updateUndoPositions(const artwork::Artwork* artwork);
    void updateUndoForCommit(const artwork::Artwork* artwork);
    std::uint64_t currentPosition() const;
    bool showsLoadedPage() const;

    bool enableJournal_ = false;
    std::shared_ptr<IOSLayeredGraphicView> view_;
    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageEditState> editState_;
    std::optional<std::string> tmpPath_;
    std::vector<ns::Connection> observers_; // the edit state's and the view's
    std::int64_t renditionLock_ = 0;
    std::vector<std::uint64_t> undoPositions_;
    bool contentsAreReady_ = false;
};
