#pragma once

#include "kit/TWKCommandResponder.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class PageArtworkView;
class PageContents;
struct ClosedPageRendition;
class TWKProjectAsset;

namespace artwork {
class Artwork;
}
namespace cg {
class Image;
}
namespace ns {
class Operation;
}

// Raises the project's format version to what its pages need (never below 40 once 40 was reached) and marks
// the project for saving when the recorded version changes. Shared by the page save and delete commands.
void updateProjectVersionMetadata(const std::shared_ptr<TWKProjectAsset>& project, bool hasBrushes);

// Writes an open page back into its project: the SVG and history text on the operation queue, then the layer
// states, the metadata, a fresh rendition, and the project's save (with upload).
class SavePageTask : public TWKModelTask {
public:
    static std::shared_ptr<SavePageTask> initForPage(std::shared_ptr<PageContents> contents,
                                                     std::shared_ptr<PageArtworkView> artworkView,
                                                     TWKCommandResponderPtr responder);
    SavePageTask(std::shared_ptr<PageContents> contents, std::shared_ptr<PageArtworkView> artworkView,
                 TWKCommandResponderPtr responder);
    ~SavePageTask() override;

    bool recovering() const { return recovering_; }
    void setRecovering(bool v) { recovering_ = v; }
    bool closing() const { return closing_; }
    void setClosing(bool v) { closing_ = v; }

    void start() override;
    void preparePageData();
    void writePageContents();
    void preparePageViewData();
    void commitPageData();
    void prepareRendition();
    void commitRendition();
    void collectBrushDefinitions();
    void completeSave();
    void saveDone();

    // The context data of the "closed" event.
    ns::DictionaryPtr pageAnalytics() const;

    // What the task found when it started.
    bool firstSave() const { return firstSave_; }
    bool artworkChanged() const { return artworkChanged_; }
    bool projectNeedsSave() const { return projectNeedsSave_; }
    bool updateRendition() const { return updateRendition_; }
    const ns::ErrorPtr& error() const { return error_; }

private:
    struct Counts;
    bool skipping() const { return error_ || isCancelled(); }
    void setCompatibilityMetadataForPage();
    void restoreAnimation();
    // The page as the view shows it (or drawn from the artwork without a view); sets the error on failure.
    std::shared_ptr<const cg::Image> drawRendition();
    // A closing save with the view's painted layers takes them before the writer starts; false when a layer
    // needs the artwork, and the rendition is then drawn here. Once the writer is done they are drawn on the
    // render queue's worker (here when the queue is held), so the two do not share the processors, and the
    // rendition is stored after the close, by a task of its own on the main task queue.
    bool takeViewRendition();
    void drawViewRendition();
    struct EncodedRendition;

    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageArtworkView> artworkView_;
    TWKCommandResponderPtr responder_;
    bool firstSave_ = false;
    bool artworkChanged_ = false;
    bool projectNeedsSave_ = false;
    bool updateRendition_ = false;
    // The contents' artwork, not owned.
    artwork::Artwork* artwork_ = nullptr;
    std::unique_ptr<Counts> statistics_;
    std::string basePath_;
    std::optional<std::string> artworkPath_, historyPath_;
    // Drawn before the writer starts and encoded beside it, so the close does not wait for both in turn.
    std::shared_ptr<const cg::Image> earlyRendition_;
    std::shared_ptr<EncodedRendition> encodedRendition_;
    std::shared_ptr<ns::Operation> encodeRendition_;
    std::shared_ptr<ClosedPageRendition> viewRendition_;
    ns::DictionaryPtr newUndoStates_;
    std::optional<std::set<std::string>> oldUndoStates_;
    bool recovering_ = false;
    bool closing_ = false;
    // The drying animation stays still while the writer reads the artwork.
    std::optional<bool> animationWasEnabled_;
    ns::ErrorPtr error_;
};
