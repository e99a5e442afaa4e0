#include "imagepanel/MYRUIImageHelpers.h"

#include "imagepanel/MYRResources.h"
#include "platform/ui/controls/ImageNamed.h"

cg::Image MYRUIImageHelpers::imageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    return ui::imageNamed(bundleName ? *bundleName + "/" + name : name);
}

cg::Image MYRUIImageHelpers::templateImageNamed(const std::string& name, const std::optional<std::string>& bundleName)
{
    cg::Image image = imageNamed(name, bundleName);
    return image ? image.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate) : image;
}

cg::Image MYRUIImageHelpers::appStoreBadgeImage()
{
    return MYRResources::imageNamed(
        myr::LocalizeZString("$$$/MYRUIImageHelpers/AppStoreBadgeFileName=AppStoreBadge_En.png"));
}
