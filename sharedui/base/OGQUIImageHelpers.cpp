/*
 * Looks up and prefetches images by a path relative to the main bundle, built in one place so that
 * a prefetch and a later lookup name the same image.
 */
#include "sharedui/base/OGQUIImageHelpers.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"

namespace {
std::string pathInMainBundle(const std::string& name, const std::optional<std::string>& bundleName)
{
    // "A.bundle" and "icon" give "A.bundle/icon", and no bundle name gives "icon". An empty bundle
    // name still counts as present and gives "/icon".
    return bundleName ? *bundleName + "/" + name : name;
}
} // namespace

cg::Image OGQUIImageHelpers::imageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    return ui::imageNamed(pathInMainBundle(name, bundleName));
}

void OGQUIImageHelpers::prefetchImagesNamed(const std::vector<std::string>& names,
                                            const std::optional<std::string>& bundleName)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(pathInMainBundle(name, bundleName));
    ui::prefetchImagesNamed(paths, ns::Bundle::mainBundle());
}

cg::Image OGQUIImageHelpers::templateImageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    cg::Image image = imageNamed(name, bundleName);
    // A null image is handed back as it is, with no rendering mode asked of it.
    return image ? image.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate) : image;
}
