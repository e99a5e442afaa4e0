#include "platform/ui/system/AssetsLibrary.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>

namespace ui {

namespace {

// A picture file larger than this is not read at all; the codecs' own ceilings refuse what it would unpack to.
constexpr std::uint64_t kLargestPictureFile = 256ull << 20;

struct Installed {
    std::mutex mutex; // guards source
    std::shared_ptr<AssetsLibrarySource> source;
};

Installed& installed()
{
    static Installed i;
    return i;
}

bool isPictureName(const std::string& name)
{
    const std::string ext = ns::path::extension(name);
    std::string lower;
    for (char c : ext)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "tif" || lower == "tiff" || lower == "gif";
}

std::optional<std::string> realPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

cg::Image decodePicture(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kLargestPictureFile)
        return {};
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!data)
        return {};
    try {
        return cg::decodeImage(data->vector());
    } catch (const cg::ImageError& e) {
        ns::logWarning("The picture " + ns::path::lastComponent(path) + " cannot be read: " + e.what());
        return {};
    }
}

cg::Image scaledToFit(const cg::Image& image, double maxWidth, double maxHeight)
{
    if (!image || maxWidth < 1 || maxHeight < 1)
        return image;
    const double factor = std::min({1.0, maxWidth / image.width(), maxHeight / image.height()});
    if (factor >= 1)
        return image;
    const int w = std::max(1, int(std::lround(image.width() * factor)));
    const int h = std::max(1, int(std::lround(image.height() * factor)));
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->drawImage(image.withScale(1, image.orientation()), {0, 0, double(w), double(h)});
    return context->makeImage();
}

} // namespace

PhotoAsset::PhotoAsset(cg::Image thumbnail, cg::Image fullScreen)
    : thumbnail_([thumbnail] { return thumbnail; }), fullScreen_([fullScreen] { return fullScreen; })
{
}

PhotoAsset::PhotoAsset(std::string url, std::string fileName, Loader thumbnail, Loader fullScreen)
    : url_(std::move(url)), fileName_(std::move(fileName)), thumbnail_(std::move(thumbnail)),
      fullScreen_(std::move(fullScreen))
{
}

cg::Image PhotoAsset::aspectRatioThumbnail() const
{
    return thumbnail_ ? thumbnail_() : cg::Image();
}

cg::Image PhotoAsset::fullScreenImage() const
{
    return fullScreen_ ? fullScreen_() : cg::Image();
}

void AssetsGroup::enumerateAssetsInReverse(
    const std::function<void(const PhotoAssetPtr&, std::size_t index, bool& stop)>& block) const
{
    bool stop = false;
    for (std::size_t i = assets_.size(); i-- > 0 && !stop;)
        block(assets_[i], i, stop);
}

std::shared_ptr<AssetsLibrarySource> AssetsLibrary::source()
{
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.source)
        i.source = std::make_shared<PicturesFolderLibrary>();
    return i.source;
}

void AssetsLibrary::setSource(std::shared_ptr<AssetsLibrarySource> source)
{
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    i.source = std::move(source);
}

AuthorizationStatus AssetsLibrary::authorizationStatus()
{
    return source()->authorizationStatus();
}

bool AssetsLibrary::hasSavedPhotosAlbum()
{
    return source()->hasSavedPhotosAlbum();
}

std::vector<PhotoAssetPtr> AssetsLibrary::savedPhotos()
{
    return source()->savedPhotos();
}

void AssetsLibrary::assetForURL(const std::string& url, ResultBlock result, FailureBlock failure)
{
    source()->assetForURL(url, std::move(result), std::move(failure));
}

void AssetsLibrary::enumeratePhotoStreamGroups(std::function<void(const AssetsGroupPtr&, bool& stop)> block,
                                               FailureBlock)
{
    auto groups = source()->photoStreamGroups();
    ns::dispatch::async(ns::dispatch::mainQueue(), [groups = std::move(groups), block = std::move(block)] {
        bool stop = false;
        for (const auto& group : groups) {
            block(group, stop);
            if (stop)
                return;
        }
        block(nullptr, stop);
    });
}

AuthorizationStatus PicturesFolderLibrary::authorizationStatus()
{
    const std::string folder = ns::FileManager::defaultManager()->picturesDirectory();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return AuthorizationStatus::Denied;
    ::closedir(dir);
    return AuthorizationStatus::Authorized;
}

bool PicturesFolderLibrary::hasSavedPhotosAlbum()
{
    bool isDirectory = false;
    return ns::FileManager::defaultManager()->fileExistsAtPath(ns::FileManager::defaultManager()->picturesDirectory(),
                                                               &isDirectory) &&
           isDirectory;
}

PhotoAssetPtr PicturesFolderLibrary::assetNamed(const std::string& folder, const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos || !isPictureName(name))
        return nullptr;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return nullptr;
        start = end + 1;
    }
    // A link inside the folder may still point out of it: the resolved file must lie within.
    const auto root = realPath(folder);
    const auto file = realPath(ns::path::appendingComponent(folder, name));
    if (!root || !file || file->size() <= root->size() + 1 || file->compare(0, root->size(), *root) != 0 ||
        (*file)[root->size()] != '/')
        return nullptr;
    const std::string path = *file;
    return std::make_shared<PhotoAsset>(
        name, ns::path::lastComponent(name),
        [path] {
            const cg::Image picture = decodePicture(path);
            return scaledToFit(picture, 256, 256);
        },
        [path] { return fitToScreen(decodePicture(path)); });
}

cg::Image PicturesFolderLibrary::fitToScreen(const cg::Image& image)
{
    auto screen = Screen::mainScreen();
    const double scale = screen->scale();
    return scaledToFit(image, screen->bounds().width() * scale, screen->bounds().height() * scale);
}

void PicturesFolderLibrary::assetForURL(const std::string& url, ResultBlock result, FailureBlock)
{
    const std::string folder = ns::FileManager::defaultManager()->picturesDirectory();
    PhotoAssetPtr asset = assetNamed(folder, url);
    // Found or not, the answer comes later on the main queue, as the platform's does.
    ns::dispatch::async(ns::dispatch::mainQueue(), [asset, result = std::move(result)] {
        if (result)
            result(asset);
    });
}

std::vector<PhotoAssetPtr> PicturesFolderLibrary::savedPhotos()
{
    const std::string folder = ns::FileManager::defaultManager()->picturesDirectory();
    std::vector<PhotoAssetPtr> out;
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names)
        return out;
    for (const std::string& name : *names)
        if (auto asset = assetNamed(folder, name))
            out.push_back(std::move(asset));
    return out;
}

} // namespace ui
