/*
 * Answers photo library calls from a replaceable source, by default one that reads the user's
 * pictures folder afresh at each call. The static AssetsLibrary methods fetch the source under a
 * lock and call it outside. The folder's assets are known by their path relative to it, which
 * assetNamed checks, and hold loaders instead of pixels, so a file is decoded when an image is
 * asked for, on the asking thread. Listing and writing also happen on the caller's thread, while
 * the result blocks are posted to the main queue.
 */
#include "platform/ui/system/AssetsLibrary.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/JPEGExif.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/system/DesktopActivities.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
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

// A local static, so it is built at first use, even when that comes from another file's static
// initialisation, and by one thread only.
Installed& installed()
{
    static Installed i;
    return i;
}

// Judges by the name alone, in either case of letters: "a.JPG" passes. Whether the content is a
// picture shows only when it is decoded.
bool isPictureName(const std::string& name)
{
    const std::string ext = ns::path::extension(name);
    std::string lower;
    // Cast first, because tolower is undefined for the negative values a plain char can have.
    for (char c : ext)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "tif" || lower == "tiff" || lower == "gif";
}

std::string lowerExtension(const std::string& name)
{
    std::string lower;
    for (char c : ns::path::extension(name))
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool isVideoName(const std::string& name)
{
    const std::string ext = lowerExtension(name);
    return ext == "mp4" || ext == "mov" || ext == "m4v" || ext == "avi" || ext == "mkv" || ext == "webm" ||
           ext == "3gp";
}

// Resolves links and relative steps to an absolute path; nothing is returned when some part of the
// path does not exist.
std::optional<std::string> realPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out(resolved);
    // realpath allocates the result itself when given no buffer, so it must be freed here.
    std::free(resolved);
    return out;
}

// Gives an empty image for every failure it handles, so callers test the image and need no error
// path.
cg::Image decodePicture(const std::string& path)
{
    // Checked before reading: stat follows links, directories and devices are refused, and a file
    // of exactly 256 MiB is still read.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kLargestPictureFile)
        return {};
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!data)
        return {};
    try {
        // Files are decoded whole from memory; only the codec's own error is turned into an empty
        // image, other exceptions pass through.
        return cg::decodeImage(data->vector());
    } catch (const cg::ImageError& e) {
        ns::logWarning("The picture " + ns::path::lastComponent(path) + " cannot be read: " + e.what());
        return {};
    }
}

// Shrinks to fit the box, keeping the proportions, and never enlarges. 4000 by 3000 into 256 by
// 256 takes the smaller factor, 0.064, and gives 256 by 192. A limit below 1 returns the image as
// it is.
cg::Image scaledToFit(const cg::Image& image, double maxWidth, double maxHeight)
{
    if (!image || maxWidth < 1 || maxHeight < 1)
        return image;
    const double factor = std::min({1.0, maxWidth / image.width(), maxHeight / image.height()});
    if (factor >= 1)
        return image;
    // A very long picture could round to nothing: 10000 by 10 at 0.0256 would be 0 high, so each
    // side is at least 1.
    const int w = std::max(1, int(std::lround(image.width() * factor)));
    const int h = std::max(1, int(std::lround(image.height() * factor)));
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->drawImage(image.withScale(1, image.orientation()), {0, 0, double(w), double(h)});
    return context->makeImage();
}

} // namespace

// Wraps finished images as loaders, so the accessors treat both kinds of asset alike. The URL and
// file name are not set.
PhotoAsset::PhotoAsset(cg::Image thumbnail, cg::Image fullScreen)
    : thumbnail_([thumbnail] { return thumbnail; }), fullScreen_([fullScreen] { return fullScreen; })
{
}

// Either loader may be null, as for a video; the matching image is then empty.
PhotoAsset::PhotoAsset(std::string url, std::string fileName, Loader thumbnail, Loader fullScreen)
    : url_(std::move(url)), fileName_(std::move(fileName)), thumbnail_(std::move(thumbnail)),
      fullScreen_(std::move(fullScreen))
{
}

// Nothing is kept here: each call runs the loader, which for a file in the pictures folder means
// decoding it again.
cg::Image PhotoAsset::aspectRatioThumbnail() const
{
    return thumbnail_ ? thumbnail_() : cg::Image();
}

cg::Image PhotoAsset::fullScreenImage() const
{
    return fullScreen_ ? fullScreen_() : cg::Image();
}

AssetRepresentation PhotoAsset::defaultRepresentation() const
{
    // Without a full resolution loader the full screen image stands in.
    cg::Image image = fullResolution_ ? fullResolution_() : fullScreenImage();
    AssetRepresentation out;
    // Scale and orientation are read before the image is moved out below; without an image they
    // are 1 and Up.
    out.scale = image ? image.scale() : 1;
    out.orientation = image ? image.orientation() : cg::ImageOrientation::Up;
    out.fullResolutionImage = std::move(image);
    return out;
}

bool AssetsGroup::passes(const PhotoAsset& asset) const
{
    switch (filter_) {
    case AssetsFilter::AllPhotos:
        return asset.type() == AssetType::Photo;
    case AssetsFilter::AllVideos:
        return asset.type() == AssetType::Video;
    case AssetsFilter::AllAssets:
        break;
    }
    return true;
}

std::vector<PhotoAssetPtr> AssetsGroup::filteredAssets() const
{
    std::vector<PhotoAssetPtr> out;
    for (const auto& asset : assets_)
        if (passes(*asset))
            out.push_back(asset);
    return out;
}

// Counts with the same test as filteredAssets, so the number matches the length of that list.
long AssetsGroup::numberOfAssets() const
{
    return long(std::count_if(assets_.begin(), assets_.end(), [this](const auto& a) { return passes(*a); }));
}

// Takes the last asset that passes the filter and tries no other: if that one is a video or cannot
// be decoded, the poster is empty.
cg::Image AssetsGroup::posterImage() const
{
    for (auto it = assets_.rbegin(); it != assets_.rend(); ++it)
        if (passes(**it))
            return (*it)->aspectRatioThumbnail();
    return {};
}

// The index counts all of the album's assets, not just those that pass. With four assets, the
// third a video, AllPhotos gives 3, 1, 0.
void AssetsGroup::enumerateAssetsInReverse(
    const std::function<void(const PhotoAssetPtr&, std::size_t index, bool& stop)>& block) const
{
    bool stop = false;
    // The test comes before the decrement takes effect, so index 0 is still visited and an empty
    // album ends at once.
    for (std::size_t i = assets_.size(); i-- > 0 && !stop;)
        if (passes(*assets_[i]))
            block(assets_[i], i, stop);
}

// The returned pointer keeps the source alive for the caller, even if another thread replaces it
// right after the lock is released.
std::shared_ptr<AssetsLibrarySource> AssetsLibrary::source()
{
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.source)
        i.source = std::make_shared<PicturesFolderLibrary>();
    return i.source;
}

// Setting null brings the pictures folder back at the next use.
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
    // The groups are gathered before this returns; only the reporting waits for the main queue.
    auto groups = source()->photoStreamGroups();
    ns::dispatch::async(ns::dispatch::mainQueue(), [groups = std::move(groups), block = std::move(block)] {
        bool stop = false;
        for (const auto& group : groups) {
            block(group, stop);
            if (stop)
                return;
        }
        // A null group marks the end. It is not sent when the block has stopped the enumeration.
        block(nullptr, stop);
    });
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned long types, GroupBlock block, FailureBlock failure)
{
    enumerateGroupsWithTypes(source(), types, std::move(block), std::move(failure));
}

// Ends in one of two ways: with no list, the failure block is called once and the group block not
// at all; with a list, even an empty one, the group block gets each group and then null, unless it
// stops.
void AssetsLibrary::enumerateGroupsWithTypes(const std::shared_ptr<AssetsLibrarySource>& library, unsigned long types,
                                             GroupBlock block, FailureBlock failure)
{
    ns::ErrorPtr error;
    auto groups = library->groupsWithTypes(types, &error);
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [groups = std::move(groups), error, block = std::move(block), failure = std::move(failure)] {
                            if (!groups) {
                                if (failure)
                                    failure(error);
                                return;
                            }
                            bool stop = false;
                            for (const auto& group : *groups) {
                                block(group, stop);
                                if (stop)
                                    return;
                            }
                            block(nullptr, stop);
                        });
}

void AssetsLibrary::writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                                     WriteBlock completion)
{
    source()->writeImageDataToSavedPhotosAlbum(jpeg, metadata, std::move(completion));
}

// Tries to open the folder, which also tests the permission to list it. A folder that does not
// exist counts as denied too.
AuthorizationStatus PicturesFolderLibrary::authorizationStatus()
{
    const std::string folder = ns::FileManager::defaultManager()->picturesDirectory();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return AuthorizationStatus::Denied;
    ::closedir(dir);
    return AuthorizationStatus::Authorized;
}

// Asks only whether the folder is there, so this can be true while authorizationStatus says
// denied. The flag is read after the call that fills it.
bool PicturesFolderLibrary::hasSavedPhotosAlbum()
{
    bool isDirectory = false;
    return ns::FileManager::defaultManager()->fileExistsAtPath(ns::FileManager::defaultManager()->picturesDirectory(),
                                                               &isDirectory) &&
           isDirectory;
}

// Turns a path relative to the folder, such as "Trip/a.jpg", into an asset with that path as its
// URL, or null when it is refused. The file is resolved here but not decoded.
PhotoAssetPtr PicturesFolderLibrary::assetNamed(const std::string& folder, const std::string& name)
{
    // A zero byte would end the path early for the system calls, so the extension checked would
    // not be that of the file opened.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos || !isPictureName(name))
        return nullptr;
    // Goes through the name one component at a time and compares whole components: "a/../b.jpg" is
    // refused, "a..b.jpg" is not.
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
    // The same beginning is not enough: with the folder /p/Pictures, the file /p/Pictures2/a.jpg
    // shares it, but has a 2 where the slash must be. The size test comes first, so that position
    // exists.
    if (!root || !file || file->size() <= root->size() + 1 || file->compare(0, root->size(), *root) != 0 ||
        (*file)[root->size()] != '/')
        return nullptr;
    // The loaders keep this resolved path by value, since they run long after the call and should
    // open what was checked.
    const std::string path = *file;
    auto asset = std::make_shared<PhotoAsset>(
        name, ns::path::lastComponent(name),
        [path] {
            const cg::Image picture = decodePicture(path);
            return scaledToFit(picture, 256, 256);
        },
        [path] { return fitToScreen(decodePicture(path)); });
    // The only loader that does not scale the picture down.
    asset->setFullResolutionLoader([path] { return decodePicture(path); });
    return asset;
}

// The screen's bounds are in points, so they are multiplied by its scale: 1440 by 900 at scale 2
// allows 2880 by 1800 pixels.
cg::Image PicturesFolderLibrary::fitToScreen(const cg::Image& image)
{
    auto screen = Screen::mainScreen();
    const double scale = screen->scale();
    return scaledToFit(image, screen->bounds().width() * scale, screen->bounds().height() * scale);
}

// An unknown URL is not a failure: the result block gets null and the failure block is not used. A
// video's URL gives null as well, since assetNamed accepts picture names only.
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

namespace {

// The folder's own assets in name order: pictures, and videos as assets without pictures.
std::vector<PhotoAssetPtr> assetsIn(const std::string& root, const std::string& relative,
                                    const std::vector<std::string>& names)
{
    std::vector<PhotoAssetPtr> out;
    for (const std::string& name : names) {
        if (name.empty() || name.front() == '.')
            continue;
        // Relative to the root even for an album's content, so that assetForURL can find the
        // picture again.
        const std::string url = relative.empty() ? name : relative + "/" + name;
        if (auto asset = PicturesFolderLibrary::assetNamed(root, url)) {
            out.push_back(std::move(asset));
        } else if (isVideoName(name)) {
            // Without loaders its images stay empty; the type is what lets the filters tell it
            // apart.
            auto video = std::make_shared<PhotoAsset>(url, name, nullptr, nullptr);
            video->setType(AssetType::Video);
            out.push_back(std::move(video));
        }
    }
    return out;
}

} // namespace

// The types are a bit mask, so both kinds can be asked for at once; albums come first, the folder
// itself last. Nothing is returned, with the error set by the listing, when the folder cannot be
// read.
std::optional<std::vector<AssetsGroupPtr>> PicturesFolderLibrary::groupsWithTypes(unsigned long types,
                                                                                  ns::ErrorPtr* error)
{
    auto manager = ns::FileManager::defaultManager();
    const std::string folder = manager->picturesDirectory();
    auto names = manager->contentsOfDirectoryAtPath(folder, error);
    if (!names)
        return std::nullopt;
    std::vector<AssetsGroupPtr> out;
    if (types & AssetsGroupAlbum) {
        // Each direct subfolder becomes an album, even an empty one; folders deeper down are not
        // entered.
        for (const std::string& name : *names) {
            bool isFolder = false;
            if (name.front() == '.' ||
                !manager->fileExistsAtPath(ns::path::appendingComponent(folder, name), &isFolder) || !isFolder)
                continue;
            auto inside = manager->contentsOfDirectoryAtPath(ns::path::appendingComponent(folder, name));
            // An unreadable subfolder is left out, without failing the whole list.
            if (!inside)
                continue;
            out.push_back(std::make_shared<AssetsGroup>(name, AssetsGroupAlbum, assetsIn(folder, name, *inside)));
        }
    }
    if (types & AssetsGroupSavedPhotos)
        out.push_back(std::make_shared<AssetsGroup>("Pictures", AssetsGroupSavedPhotos, assetsIn(folder, "", *names)));
    return out;
}

// Tags the JPEG with its orientation, creates the folder if needed, and saves under a name made
// from the local time. Each step runs only if the one before it succeeded; the completion is
// posted in every case, with no URL after a failure.
void PicturesFolderLibrary::writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                                             WriteBlock completion)
{
    // 1 is Exif's value for an upright picture, used when the metadata gives no number.
    long orientation = 1;
    if (metadata && metadata->objectForKey("Orientation").isNumber())
        orientation = long(metadata->objectForKey("Orientation").integerValue());
    std::optional<std::string> url;
    ns::ErrorPtr error;
    auto manager = ns::FileManager::defaultManager();
    const std::string folder = manager->picturesDirectory();
    const auto tagged = cg::jpegWithExifOrientation(jpeg.vector(), int(orientation));
    bool isFolder = false;
    if (!tagged) {
        error = ns::Error::posix(EINVAL, "The photo is no JPEG that can be tagged.");
    } else if ((manager->fileExistsAtPath(folder, &isFolder) && isFolder) ||
               manager->createDirectoryAtPath(folder, true, &error)) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // This name stands if the local time cannot be had. The dated one takes 32 characters with
        // a four-digit year, well within the buffer.
        char name[64] = "Photo.jpg";
        if (::localtime_r(&now, &local))
            std::strftime(name, sizeof name, "Photo %Y-%m-%d at %H.%M.%S.jpg", &local);
        const std::string path =
            SaveToPicturesActivity::saveUnderFreeName({name, "image/jpeg", ns::Data(*tagged)}, folder, &error);
        // Taken from the path actually written, not from the name asked for. The file lies
        // directly in the folder, so its last component is also its URL for assetForURL.
        if (!path.empty())
            url = ns::path::lastComponent(path);
    }
    ns::dispatch::async(ns::dispatch::mainQueue(), [url, error, completion = std::move(completion)] {
        if (completion)
            completion(url, error);
    });
}

// Pictures directly in the folder only: videos and subfolders are passed over, and an unreadable
// folder gives an empty list.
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
