#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>

namespace cg {
class Image;
}
class TWKDocumentAsset;
class TWKProjectAsset;

// Every picture of one page: the 1024 x 768 image kept as the page's "thumbnail" component, the smaller
// sizes and the blurred image derived from it and cached in memory and under the project's private data
// folder. "matchesContents" and "changeCount" are observable. Main thread only.
class PageRendition : public ns::Object {
public:
    static std::shared_ptr<PageRendition> initForDocument(const std::shared_ptr<TWKDocumentAsset>& document);
    explicit PageRendition(const std::shared_ptr<TWKDocumentAsset>& document);
    ~PageRendition() override;

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    const std::string& documentGuid() const { return documentGuid_; }
    std::shared_ptr<TWKDocumentAsset> document() const;
    bool needsSaving() const { return needsSaving_; }

    // The full image, read from the thumbnail component on first use; nullptr when there is none.
    std::shared_ptr<const cg::Image> getImage();
    void setImage(std::shared_ptr<const cg::Image> image);
    // Stores an unsaved image as the page's thumbnail; the page asset's error, or nullptr.
    [[nodiscard]] ns::ErrorPtr saveImage();
    // The same with the image already encoded as PNG (the bytes saveImage would store).
    [[nodiscard]] ns::ErrorPtr saveImagePNG(const std::vector<std::uint8_t>& png);
    // The thumbnail's PNG bytes for an image: compressed for speed, as a rendition is written at every close.
    // Throws cg::ImageError.
    static std::vector<std::uint8_t> encodeImage(const cg::Image& image);
    // Drops an unsaved image; nothing when there is none.
    void revertImage(bool matchesContents);
    void documentWasRemoved();
    void clearCache();

    // 1024, 512, 256, 128 or 64 for a view of that many points.
    static std::uint64_t imageSizeForViewWidth(double points);
    std::shared_ptr<const cg::Image> getImageForViewWidth(double points);
    std::shared_ptr<const cg::Image> getImageForImageSize(std::uint64_t size);
    std::string getPathForImageSize(std::uint64_t size);
    std::shared_ptr<const cg::Image> createImageForSize(std::uint64_t size);
    void removeRenditionSizes();

    std::shared_ptr<const cg::Image> getBlurredImage();
    // Makes and stores the blurred image, only while the application is in the foreground.
    void setBlurredImage(const std::shared_ptr<const cg::Image>& image);
    static cg::Image createBlurredImage(const cg::Image& image);
    std::string getBlurredImagePath() const;
    void removeBlurredImage();

    // A copy of the thumbnail file at a new temporary path; none without a thumbnail or when the copy fails.
    std::optional<std::string> getClonedImagePath() const;

    bool matchesContents() const { return matchesContents_; }
    void setMatchesContents(bool matches) { setObservedValue("matchesContents", matchesContents_, matches); }
    std::int64_t changeCount() const { return changeCount_; }
    void setMatches(bool matches, std::int64_t andCount);

private:
    // Stores the PNG bytes as the thumbnail, or removes the thumbnail without them, when an image is unsaved.
    [[nodiscard]] ns::ErrorPtr storeThumbnail(const std::vector<std::uint8_t>* png);
    std::optional<std::string> privateFolder() const;
    std::optional<std::string> renditionsFolder() const;

    std::shared_ptr<TWKProjectAsset> project_;
    std::string documentGuid_;
    std::shared_ptr<const cg::Image> image_;
    std::shared_ptr<const cg::Image> blurredImage_;
    std::map<std::uint64_t, std::shared_ptr<const cg::Image>> imageDict_;
    bool needsSaving_ = false;
    bool matchesContents_ = true;
    std::int64_t changeCount_ = 0;
};
