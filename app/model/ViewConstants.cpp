#include "app/model/ViewConstants.h"

#include "app/model/AppDataConstants.h"
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/Image.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageNamed.h"

#include <mutex>

namespace {

// The interface is first laid out for this screen, the longer side as width, one pixel a point; from there
// its views follow the window's size by their autoresizing.
const cg::Rect kDesignScreen{0, 0, 1024, 768};
constexpr double kDesignScale = 1;

cg::Color grey(int level, double alpha)
{
    double v = level / 255.0;
    return {v, v, v, alpha};
}

} // namespace

cg::Rect ViewConstants::appFrame()
{
    return kDesignScreen;
}

namespace {
// The program's faces by name; a missing one is said once, then the system font stands in.
cg::Font namedFont(const char* name, double size, bool bold)
{
    if (auto font = cg::Font::fontWithName(name, size))
        return *font;
    static std::once_flag said;
    std::call_once(
        said, [name] { ns::logError(std::string("The font ") + name + " is not installed; using the system font"); });
    return bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size);
}
} // namespace

cg::Font ViewConstants::uiNormalFontWithSize(double size)
{
    return namedFont("VoruzaClean-Regular", size, false);
}

cg::Font ViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("VoruzaClean-Bold", size, true);
}

cg::Font ViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("VoruzaClean-Light", size, false);
}

cg::Color ViewConstants::panelBorderColor()
{
    return {0, 0, 0, 0.05};
}

std::optional<cg::Image> ViewConstants::paperBackgroundImage()
{
    // Every page cell and the drawing area show the same paper: it is read once and kept as named images are.
    cg::Image paper = ui::imageNamed(AppDataConstants::backgroundImageName());
    if (!paper)
        return std::nullopt;
    return paper;
}

shapes::Image ViewConstants::paperBackgroundPicture()
{
    // Kept for the process (never destroyed at exit, after the views that share it).
    static const shapes::Image* paper = [] {
        const std::optional<std::string> path = AppDataConstants::backgroundImagePath();
        const std::optional<cg::Image> image = paperBackgroundImage();
        if (!path || !image)
            return new shapes::Image();
        // As the page views read a file: scale 1, the pixels as stored.
        auto pixels = std::make_shared<const cg::Image>(image->withScale(1, cg::ImageOrientation::Up));
        return new shapes::Image(std::make_shared<shapes::AppleImageProvider>(std::move(pixels), *path, ""));
    }();
    return *paper;
}

cg::Color ViewConstants::accentColor()
{
    return {0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1};
}

cg::Color ViewConstants::headerFooterColor()
{
    return {0.9412, 0.9412, 0.9412, 0.9};
}

cg::Color ViewConstants::dividerColor()
{
    return grey(0x33, 0.1);
}

cg::Color ViewConstants::tourHeadingColor()
{
    return grey(0x33, 1);
}

cg::Color ViewConstants::tourDescriptionColor()
{
    return grey(0x9E, 1);
}

double ViewConstants::onePixel()
{
    return 1.0 / kDesignScale;
}
