#include "sharedui/base/OGQUIImageHelpers.h"

#include "platform/ui/controls/ImageNamed.h"

cg::Image OGQUIImageHelpers::imageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    return ui::imageNamed(bundleName ? *bundleName + "/" + name : name);
}

cg::Image OGQUIImageHelpers::templateImageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    cg::Image image = imageNamed(name, bundleName);
    return image ? image.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate) : image;
}
