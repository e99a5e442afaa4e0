/*
 * Manages a page's full picture and the smaller and blurred pictures made from it. A new picture
 * goes in through setImage, which discards the derived ones, marks it unsaved and raises the
 * change count; saveImage or saveImagePNG then stores it as the page's thumbnail, or revertImage
 * drops it. Derived pictures are looked up in memory, then on disk, and are built from the full
 * picture only when both miss. The project and GUID are held rather than the page, so cached files
 * can still be found after the page has gone.
 */
#include "app/page/PageRendition.h"

#include "kit/Paths.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr std::uint64_t kFullSize = 1024;
constexpr double kBlurRadius = 20;

// Having no application object counts as not being in the foreground.
bool inForeground()
{
    auto app = ui::Application::sharedApplicationIfMade();
    return app && app->applicationState() == ui::ApplicationState::Active;
}

// Failures of the derived files are not the caller's: the image stays in memory.
void writePNG(const cg::Image& image, const std::string& path)
{
    try {
        cg::writeImageFile(image, path, cg::ImageType::PNG);
    } catch (const std::exception& e) {
        ns::logDebug("Rendition " + path + " not written: " + e.what());
    }
}

// A missing file gives null silently and an undecodable one gives null with a log entry, so
// callers treat both as a cache miss and rebuild the picture.
std::shared_ptr<const cg::Image> readPNG(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    try {
        return std::make_shared<const cg::Image>(cg::decodeImageFile(path));
    } catch (const std::exception& e) {
        ns::logDebug("Rendition " + path + " not readable: " + e.what());
        return nullptr;
    }
}

// Takes a file or a whole folder tree. A missing path is no error, and other failures are ignored
// through the error code.
void removeIfPresent(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace

std::shared_ptr<PageRendition> PageRendition::initForDocument(const std::shared_ptr<TWKDocumentAsset>& document)
{
    return std::make_shared<PageRendition>(document);
}

PageRendition::PageRendition(const std::shared_ptr<TWKDocumentAsset>& document)
{
    if (document) {
        documentGuid_ = document->guid();
        project_ = document->parentProject();
    }
}

PageRendition::~PageRendition() = default;

std::shared_ptr<TWKDocumentAsset> PageRendition::document() const
{
    return project_ ? project_->documentWithGuid(documentGuid_) : nullptr;
}

std::optional<std::string> PageRendition::privateFolder() const
{
    return project_ ? project_->privateDataFolderPath() : std::nullopt;
}

std::optional<std::string> PageRendition::renditionsFolder() const
{
    auto folder = privateFolder();
    // The GUID check matters for deletion: with an empty GUID the path would be the shared
    // "renditions" folder, and removeRenditionSizes would wipe the sizes of every page in the
    // project.
    if (!folder || documentGuid_.empty())
        return std::nullopt;
    return (std::filesystem::path(*folder) / "renditions" / documentGuid_).string();
}

std::shared_ptr<const cg::Image> PageRendition::getImage()
{
    // A missing thumbnail is not remembered, so the page is asked again at the next call.
    if (!image_) {
        if (auto page = document()) {
            if (auto thumbnail = page->getThumbnail())
                image_ = std::make_shared<const cg::Image>(std::move(*thumbnail));
        }
    }
    return image_;
}

// The derived pictures are cleared because they show the previous image and would otherwise still
// be served from memory or disk.
void PageRendition::setImage(std::shared_ptr<const cg::Image> image)
{
    image_ = std::move(image);
    clearCache();
    needsSaving_ = true;
    setMatches(true, changeCount_ + 1);
}

ns::ErrorPtr PageRendition::saveImage()
{
    if (!needsSaving_)
        return nullptr;
    // Unsaved with no image means setImage was given null, so saving removes the stored thumbnail.
    if (!image_)
        return storeThumbnail(nullptr);
    std::vector<std::uint8_t> png;
    try {
        png = encodeImage(*image_);
    } catch (const cg::ImageError&) {
        // reported as the page asset reports a thumbnail it could not encode
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    }
    return storeThumbnail(&png);
}

std::vector<std::uint8_t> PageRendition::encodeImage(const cg::Image& image)
{
    return cg::encodeImage(image, cg::ImageType::PNG, {.pngCompression = cg::PNGCompression::Fast});
}

// The bytes are not compared with image_, so the caller has to encode the image that was last set.
ns::ErrorPtr PageRendition::saveImagePNG(const std::vector<std::uint8_t>& png)
{
    return storeThumbnail(&png);
}

ns::ErrorPtr PageRendition::storeThumbnail(const std::vector<std::uint8_t>* png)
{
    // Checked again here because saveImagePNG arrives without a check of its own.
    if (!needsSaving_)
        return nullptr;
    auto page = document();
    if (!page)
        return ns::Error::create("NSCocoaErrorDomain", 4);
    ns::ErrorPtr error = png ? page->setThumbnailPNG(*png) : page->setThumbnail(nullptr);
    // On failure the flag stays set and the image stays in memory, so the save can be tried again.
    if (!error)
        needsSaving_ = false;
    return error;
}

// Derived pictures may have been made from the dropped image, so they go too, and the next
// getImage reads the stored thumbnail again. The change count goes up, not back, so a revert also
// shows as a change.
void PageRendition::revertImage(bool matchesContents)
{
    if (!needsSaving_)
        return;
    clearCache();
    image_.reset();
    needsSaving_ = false;
    setMatches(matchesContents, changeCount_ + 1);
}

// Clearing works after the page has left the project because the paths come from project_ and
// documentGuid_, not from document(). Observers are not notified.
void PageRendition::documentWasRemoved()
{
    image_.reset();
    clearCache();
    needsSaving_ = false;
}

// Leaves image_ alone. The last two folders carry no GUID, so clearing one page removes them for
// the whole project.
void PageRendition::clearCache()
{
    removeBlurredImage();
    removeRenditionSizes();
    if (auto folder = privateFolder()) {
        removeIfPresent((std::filesystem::path(*folder) / "heroRenditions").string());
        removeIfPresent((std::filesystem::path(*folder) / "smallRenditions").string());
    }
}

// Each size serves views up to about 9% wider than itself before the next one is chosen (560 /
// 512). At scale 2, 100 points are 200 pixels and give 256, while 300 points are 600 pixels and
// give 1024. A scale of zero or less counts as 1.
std::uint64_t PageRendition::imageSizeForViewWidth(double points)
{
    double scale = twk::UIScreenMainScreenScale();
    double pixels = points * (scale > 0 ? scale : 1);
    if (pixels >= 560)
        return 1024;
    if (pixels >= 280)
        return 512;
    if (pixels >= 140)
        return 256;
    if (pixels >= 70)
        return 128;
    return 64;
}

std::shared_ptr<const cg::Image> PageRendition::getImageForViewWidth(double points)
{
    std::uint64_t size = imageSizeForViewWidth(points);
    auto image = getImageForImageSize(size);
    if (!image) {
        image = createImageForSize(size);
        // The full size is left out because image_ and the thumbnail already hold it.
        if (image && size < kFullSize) {
            writePNG(*image, getPathForImageSize(size));
            imageDict_[size] = image;
        }
    }
    return image;
}

// Looks up but never builds: null means the size is in neither memory nor on disk. A file found on
// disk is kept in imageDict_ for later calls.
std::shared_ptr<const cg::Image> PageRendition::getImageForImageSize(std::uint64_t size)
{
    if (size == kFullSize)
        return getImage();
    if (auto found = imageDict_.find(size); found != imageDict_.end())
        return found->second;
    auto image = readPNG(getPathForImageSize(size));
    if (image)
        imageDict_[size] = image;
    return image;
}

// Creates the page's folder as a side effect, even for a mere lookup; an empty result means there
// is no folder to use.
std::string PageRendition::getPathForImageSize(std::uint64_t size)
{
    auto folder = renditionsFolder();
    if (!folder)
        return {};
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    return (std::filesystem::path(*folder) / (std::to_string(size) + ".png")).string();
}

// Halves step by step from the nearest larger size available. With nothing cached, 128 asks for
// 256, which asks for 512, which is drawn from the 1024 image; the steps between are not cached.
// The size must be above zero, since doubling zero never reaches the full size and the recursion
// would not end.
std::shared_ptr<const cg::Image> PageRendition::createImageForSize(std::uint64_t size)
{
    auto full = getImage();
    if (!full || size >= kFullSize)
        return full;
    auto larger = getImageForImageSize(size * 2);
    if (!larger)
        larger = createImageForSize(size * 2);
    if (!larger)
        return nullptr;
    const int width = int(size);
    // Keeps the 4:3 shape of the full image: 512 gives 384 and 64 gives 48.
    const int height = int(std::floor(float(size) * 3.0f * 0.25f));
    auto context = cg::BitmapContext::create(width, height);
    context->drawImage(*larger, cg::Rect(0, 0, width, height));
    return std::make_shared<const cg::Image>(context->makeImage());
}

void PageRendition::removeRenditionSizes()
{
    if (auto folder = renditionsFolder())
        removeIfPresent(*folder);
    imageDict_.clear();
}

// One file per page in a folder shared by the project, so removeBlurredImage deletes the file and
// not the folder.
std::string PageRendition::getBlurredImagePath() const
{
    auto folder = privateFolder();
    if (!folder || documentGuid_.empty())
        return {};
    return (std::filesystem::path(*folder) / "blurredRenditions" / (documentGuid_ + ".png")).string();
}

std::shared_ptr<const cg::Image> PageRendition::getBlurredImage()
{
    if (blurredImage_)
        return blurredImage_;
    std::string path = getBlurredImagePath();
    if (!path.empty())
        blurredImage_ = readPNG(path);
    // In the background setBlurredImage does nothing, so the result can be null although a full
    // image exists; a later call tries again.
    if (!blurredImage_) {
        if (auto full = getImage())
            setBlurredImage(full);
    }
    return blurredImage_;
}

// Takes the sharp image and blurs it here. Without a path the result lives in memory only.
void PageRendition::setBlurredImage(const std::shared_ptr<const cg::Image>& image)
{
    if (!image || !inForeground())
        return;
    blurredImage_ = std::make_shared<const cg::Image>(createBlurredImage(*image));
    std::string path = getBlurredImagePath();
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    writePNG(*blurredImage_, path);
}

cg::Image PageRendition::createBlurredImage(const cg::Image& image)
{
    // The blur keeps the input's bounds, so nothing needs cropping afterwards.
    return cg::gaussianBlur(image, kBlurRadius);
}

void PageRendition::removeBlurredImage()
{
    std::string path = getBlurredImagePath();
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    blurredImage_.reset();
}

// Copies the stored file, so an image not yet saved is not in it. Nothing here deletes the copy
// later; that falls to the caller.
std::optional<std::string> PageRendition::getClonedImagePath() const
{
    auto page = document();
    auto source = page ? page->getThumbnailFilePath() : std::nullopt;
    if (!source)
        return std::nullopt;
    std::string target = twk::NSTemporaryFilePath();
    if (target.empty())
        return std::nullopt;
    std::error_code ec;
    std::filesystem::copy_file(*source, target, std::filesystem::copy_options::overwrite_existing, ec);
    // Removes whatever a failed copy may have left at the target.
    if (ec) {
        std::filesystem::remove(target, ec);
        return std::nullopt;
    }
    return target;
}

// Both values change between the nested notifications, so an observer of either key finds the new
// flag and the new count together.
void PageRendition::setMatches(bool matches, std::int64_t andCount)
{
    willChangeValueForKey("matchesContents");
    willChangeValueForKey("changeCount");
    matchesContents_ = matches;
    changeCount_ = andCount;
    didChangeValueForKey("changeCount");
    didChangeValueForKey("matchesContents");
}
