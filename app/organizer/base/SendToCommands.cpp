#include "app/organizer/base/SendToCommands.h"

namespace {
SendToCommands::ShareImageRenderer& renderer()
{
    static SendToCommands::ShareImageRenderer r;
    return r;
}
} // namespace

cg::Image SendToCommands::createShareImageFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                     bool includeAllImages, bool includeBackground)
{
    auto& r = renderer();
    return r ? r(contents, includeAllImages, includeBackground) : cg::Image();
}

void SendToCommands::setShareImageRenderer(ShareImageRenderer r)
{
    renderer() = std::move(r);
}
