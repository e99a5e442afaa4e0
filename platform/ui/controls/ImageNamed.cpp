#include "platform/ui/controls/ImageNamed.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"

#include <future>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace ui {

namespace {

using NamedImageKey = std::tuple<std::string, std::string, double>;

// What a named picture was got as, so it can be looked up again at another screen scale.
struct NamedImageOrigin {
    std::shared_ptr<ns::Bundle> bundle;
    std::string name;
    double scale = 1;
};

struct Cache {
    std::mutex mutex; // guards images, origins and reading
    std::map<NamedImageKey, cg::Image> images;
    // By the pixels of the kept images, which the cache holds alive, so no other picture takes their address.
    std::map<const std::uint8_t*, NamedImageOrigin> origins;
    // Reads begun on a worker (prefetchImagesNamed), until a lookup takes their image into images.
    std::map<NamedImageKey, std::shared_future<cg::Image>> reading;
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
    center.removeObserver(&cache(), ApplicationDidReceiveMemoryWarningNotification);
    center.addObserver(&cache(), ApplicationDidReceiveMemoryWarningNotification, nullptr, [](const ns::Notification&) {
        std::lock_guard lock(cache().mutex);
        cache().images.clear();
        cache().origins.clear();
        cache().reading.clear();
    });
}

bool hasScaleSuffix(const std::string& stem)
{
    return stem.size() > 3 && stem.ends_with("@2x");
}

cg::Image readImage(const std::string& path, double scale)
{
    try {
        return cg::decodeImageFile(path).withScale(scale, cg::ImageOrientation::Up);
    } catch (const std::exception& e) {
        ns::logWarning("Image " + path + " is unreadable: " + e.what());
        return {};
    }
}

// A name's cache key: the bundle, the name and the screen's scale class. Made without touching the disk, so a kept
// picture is found without a file lookup.
NamedImageKey namedImageKey(const std::string& name, const ns::Bundle& bundle)
{
    // The 1x pictures only where the screen is no denser than they are: one enlarged blurs, a 2x one made smaller
    // keeps its edges.
    const double screenScale = Screen::mainScreen()->scale() > 1 ? 2 : 1;
    return std::make_tuple(bundle.bundlePath(), name, screenScale);
}

// Where a name is found: its cache key and the files to try, in order, with their scales.
struct NamedImageLookup {
    NamedImageKey key;
    std::vector<std::pair<std::string, double>> files;
};

NamedImageLookup lookUpNamedImage(const NamedImageKey& key, const ns::Bundle& bundle)
{
    const std::string& name = std::get<1>(key);
    const double screenScale = std::get<2>(key);
    NamedImageLookup lookup{key, {}};
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string type = ns::path::extension(file);
    std::string stem = type.empty() ? file : file.substr(0, file.size() - type.size() - 1);
    if (type.empty())
        type = "png";
    if (hasScaleSuffix(stem))
        stem.resize(stem.size() - 3);
    const double order[2] = {screenScale, screenScale == 2 ? 1.0 : 2.0};
    for (double scale : order)
        if (auto path = bundle.pathForResource(scale == 2 ? stem + "@2x" : stem, type, folder))
            lookup.files.emplace_back(*path, scale);
    return lookup;
}

cg::Image readFirstNamedImage(const NamedImageLookup& lookup)
{
    for (const auto& [path, scale] : lookup.files)
        if (cg::Image image = readImage(path, scale))
            return image;
    return {};
}

void keepNamedImage(const NamedImageKey& key, const cg::Image& image, NamedImageOrigin origin)
{
    bool first = false;
    {
        std::lock_guard lock(cache().mutex);
        first = cache().images.empty();
        if (auto old = cache().images.find(key); old != cache().images.end())
            cache().origins.erase(old->second.data());
        cache().images[key] = image;
        cache().origins[image.data()] = std::move(origin);
    }
    if (first)
        emptyCacheOnMemoryWarning();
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
    const NamedImageKey key = namedImageKey(name, *bundle);
    std::shared_future<cg::Image> underWay;
    {
        std::lock_guard lock(cache().mutex);
        if (auto it = cache().images.find(key); it != cache().images.end())
            return it->second;
        if (auto it = cache().reading.find(key); it != cache().reading.end())
            underWay = it->second;
    }
    cg::Image image = underWay.valid() ? underWay.get() : readFirstNamedImage(lookUpNamedImage(key, *bundle));
    if (underWay.valid()) {
        std::lock_guard lock(cache().mutex);
        cache().reading.erase(key);
    }
    if (image)
        keepNamedImage(key, image, {bundle, name, image.scale()});
    return image;
}

cg::Image namedImageForScreenScale(const cg::Image& image)
{
    if (!image)
        return image;
    NamedImageOrigin origin;
    {
        std::lock_guard lock(cache().mutex);
        auto it = cache().origins.find(image.data());
        if (it == cache().origins.end())
            return image;
        origin = it->second;
    }
    // Only the picture as it was given out: one made over at another scale or turned is the caller's own.
    if (image.scale() != origin.scale || image.orientation() != cg::ImageOrientation::Up)
        return image;
    const cg::Image given = imageNamed(origin.name, origin.bundle);
    // A name with one set only gives the same file again: the picture shown stays.
    if (!given || given.data() == image.data() || given.scale() == image.scale())
        return image;
    cg::Image again = given.imageWithRenderingMode(image.renderingMode());
    if (image.isResizable())
        again = again.resizableImageWithCapInsets(image.capInsets(), image.resizingMode());
    return again;
}

void followScreenScale(View& root)
{
    if (auto* button = dynamic_cast<Button*>(&root))
        button->followScreenScale();
    else if (auto* imageView = dynamic_cast<ImageView*>(&root))
        imageView->followScreenScale();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(root.subviews()))
        followScreenScale(*sub);
}

void prefetchImagesNamed(const std::vector<std::string>& names, const std::shared_ptr<ns::Bundle>& bundle)
{
    if (!bundle)
        return;
    for (const std::string& name : names) {
        auto lookup = std::make_shared<NamedImageLookup>(lookUpNamedImage(namedImageKey(name, *bundle), *bundle));
        auto read = std::make_shared<std::promise<cg::Image>>();
        {
            std::lock_guard lock(cache().mutex);
            if (cache().images.contains(lookup->key) || cache().reading.contains(lookup->key))
                continue;
            cache().reading.emplace(lookup->key, read->get_future().share());
        }
        // The worker only reads: the lookup that takes the image keeps it, on its own thread.
        ns::dispatch::async(ns::dispatch::globalQueue(),
                            [lookup, read] { read->set_value(readFirstNamedImage(*lookup)); });
    }
}

cg::Image imageWithContentsOfFile(const std::string& path)
{
    const std::string file = ns::path::lastComponent(path);
    const std::string type = ns::path::extension(file);
    const std::string stem = type.empty() ? file : file.substr(0, file.size() - type.size() - 1);
    return readImage(path, hasScaleSuffix(stem) ? 2 : 1);
}

} // namespace ui
