#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace artwork {
class Artwork;
struct Modified;
} // namespace artwork
class PageRendition;
class PageRenditionManager;
class ProjectBrushesManager;
class TWKDocumentAsset;
class TWKProjectAsset;

// The loaded state of one page: its artwork, its load status, the page tasks running on it, its rendition
// and the project's brushes, with the page's metadata and the names of its component files. "artwork",
// "status" and "wipId" are observable. Main thread only, except that a page task's worker reads the
// component names while the main thread waits for it.
class PageContents : public ns::Object {
public:
    // The page status; the contents keep it as its number.
    enum class Status : std::int32_t { Loading = 0, Loaded = 1, Closed = 2 };

    // -initWithPage:renditionManager:; the page and the manager may be nil.
    static std::shared_ptr<PageContents> initWithPage(const std::shared_ptr<TWKDocumentAsset>& page,
                                                      const std::shared_ptr<PageRenditionManager>& renditionManager);
    // Contents of no page, for the drawing code's own use.
    static std::shared_ptr<PageContents> create() { return initWithPage(nullptr, nullptr); }
    PageContents(const std::shared_ptr<TWKDocumentAsset>& page,
                 const std::shared_ptr<PageRenditionManager>& renditionManager);
    ~PageContents() override;

    static std::string artworkSVGFilename() { return "artwork.svg"; }
    static std::string artworkSVGMimetype() { return "image/svg+xml"; }
    static std::string artworkFXGFilename() { return "artwork.fxg"; }
    static std::string artworkFXGMimetype() { return "image/fxg"; }
    static std::string historyFilename() { return "history.txt"; }
    static std::string historyMimetype() { return "application/vnd.voruza.pelloc.history"; }
    static std::string artworkStateMimetype() { return "image/tiff"; }
    static std::string imageMimetype() { return "image/png"; }
    // "image", a new GUID, ".png".
    static std::string imageNewName();

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    const std::string& documentGuid() const { return documentGuid_; }
    // Looked up at every call; nil once the page has left the project.
    std::shared_ptr<TWKDocumentAsset> page() const;

    // Owned; null before one is set.
    artwork::Artwork* artwork() const { return artwork_.get(); }
    // Takes ownership and destroys the artwork it replaces.
    void setArtwork(std::unique_ptr<artwork::Artwork> artwork);
    Status status() const { return static_cast<Status>(status_); }
    void setStatus(Status status) { setObservedValue("status", status_, static_cast<std::int32_t>(status)); }
    std::int64_t taskCount() const { return taskCount_; }
    void setTaskCount(std::int64_t count) { setObservedValue("taskCount", taskCount_, count); }
    const std::shared_ptr<PageRendition>& rendition() const { return rendition_; }
    void setRendition(std::shared_ptr<PageRendition> rendition) { rendition_ = std::move(rendition); }
    const std::shared_ptr<ProjectBrushesManager>& brushesManager() const { return brushesManager_; }
    void setBrushesManager(std::shared_ptr<ProjectBrushesManager> manager) { brushesManager_ = std::move(manager); }

    // The canvas centred on the origin: (-512, -384, 1024, 768).
    static cg::Rect drawingBounds();
    std::vector<std::string> getImageComponentNames() const;

    // Page metadata; without a page a getter answers nil, NO or 0 and a setter does nothing.
    ns::Value wipId() const;
    // A null value removes it; a number of the same integer value changes nothing.
    void setWipId(const ns::Value& wipId);
    bool everSaved() const;
    void setEverSaved(bool everSaved);
    std::int32_t revisionCount() const;
    void setRevisionCount(std::int32_t count);

    void handleArtworkModified(const artwork::Modified& event);

private:
    ns::DictionaryPtr pageMetadata() const;

    std::shared_ptr<TWKProjectAsset> project_;
    std::string documentGuid_;
    std::unique_ptr<artwork::Artwork> artwork_;
    std::int32_t status_ = static_cast<std::int32_t>(Status::Loading);
    std::int64_t taskCount_ = 0;
    std::shared_ptr<PageRendition> rendition_;
    std::shared_ptr<ProjectBrushesManager> brushesManager_;
};
