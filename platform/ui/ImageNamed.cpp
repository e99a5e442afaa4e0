/*
 * Finds an image by name in a bundle, decodes it and keeps it in one cache shared by the whole
 * process. A lookup first checks the cache under its mutex, then searches the bundle and decodes
 * with the mutex free, and takes it again to store the result. A failed lookup is not stored, so
 * the next call searches again. Loading by file path shares the decoding step but bypasses the
 * cache.
 */
#include "platform/ui/ImageNamed.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <map>
#include <mutex>
#include <tuple>

namespace ui {

namespace {

// The key is the bundle path, the name as the caller wrote it and the screen scale of 1 or 2, so
// "icon" and "icon.png" take separate entries.
struct Cache {
    std::mutex mutex; // guards images
    std::map<std::tuple<std::string, std::string, double>, cg::Image> images;
};

Cache& cache()
{
    static Cache c;
    return c;
}

void emptyCacheOnMemoryWarning()
{
    // Registered again whenever the cache fills from empty, so a fresh notification centre still reaches it.
    auto& center = ns::NotificationCenter::defaultCenter();
    // Removing the old registration first keeps a single one however often the cache empties and
    // refills.
    center.removeObserver(&cache(), ApplicationDidReceiveMemoryWarningNotification);
    center.addObserver(&cache(), ApplicationDidReceiveMemoryWarningNotification, nullptr, [](const ns::Notification&) {
        std::lock_guard lock(cache().mutex);
        cache().images.clear();
    });
}

bool hasScaleSuffix(const std::string& stem)
{
    // A stem that is just "@2x" does not count, so cutting the suffix never leaves an empty name.
    return stem.size() > 3 && stem.ends_with("@2x");
}

cg::Image readImage(const std::string& path, double scale)
{
    try {
        // A decoding error becomes a null image, which lets imageNamed go on to the file of the
        // other scale.
        return cg::decodeImageFile(path).withScale(scale, cg::ImageOrientation::Up);
    } catch (const std::exception& e) {
        ns::logWarning("Image " + path + " is unreadable: " + e.what());
        return {};
    }
}

} // namespace

cg::Image imageNamed(const std::string& name)
{
    return imageNamed(name, ns::Bundle::mainBundle());
}

cg::Image imageNamed(const std::string& name, const std::shared_ptr<ns::Bundle>& bundle)
{
    if (name.empty() || !bundle)
        return {};
    const double screenScale = Screen::mainScreen()->scale() >= 2 ? 2 : 1;
    const auto key = std::make_tuple(bundle->bundlePath(), name, screenScale);
    {
        std::lock_guard lock(cache().mutex);
        if (auto it = cache().images.find(key); it != cache().images.end())
            return it->second;
    }
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string type = ns::path::extension(file);
    std::string stem = type.empty() ? file : file.substr(0, file.size() - type.size() - 1);
    if (type.empty())
        type = "png";
    if (hasScaleSuffix(stem))
        stem.resize(stem.size() - 3);
    cg::Image image;
    // The screen's own scale is tried first. The image carries the scale of the file that was
    // found, not that of the screen.
    const double order[2] = {screenScale, screenScale == 2 ? 1.0 : 2.0};
    for (double scale : order) {
        if (auto path = bundle->pathForResource(scale == 2 ? stem + "@2x" : stem, type, folder)) {
            image = readImage(*path, scale);
            if (image)
                break;
        }
    }
    if (!image)
        return {};
    bool first = false;
    {
        std::lock_guard lock(cache().mutex);
        // Read before the insertion, which would make the cache non-empty.
        first = cache().images.empty();
        cache().images[key] = image;
    }
    if (first)
        emptyCacheOnMemoryWarning();
    return image;
}

cg::Image imageWithContentsOfFile(const std::string& path)
{
    const std::string file = ns::path::lastComponent(path);
    const std::string type = ns::path::extension(file);
    const std::string stem = type.empty() ? file : file.substr(0, file.size() - type.size() - 1);
    // Only the last path component is examined, so "@2x" in a folder name has no effect.
    return readImage(path, hasScaleSuffix(stem) ? 2 : 1);
}

} // namespace ui
