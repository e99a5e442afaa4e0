/*
 * Looks up a tool image by name; when there is none it logs a warning and still returns the empty
 * image.
 */
#include "app/tools/ToolImages.h"

#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageNamed.h"

cg::Image toolImage(const std::string& name)
{
    cg::Image image = ui::imageNamed(name);
    if (!image)
        ns::logWarning("PellocToolsView: missing image " + name);
    return image;
}
