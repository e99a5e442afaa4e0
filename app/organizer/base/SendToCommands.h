#pragma once

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>

class PageContents;

// Sharing's rendering of the open page. The renderer comes with the share commands; until then a test
// installs one, and without one the share image is null.
class SendToCommands {
public:
    static cg::Image createShareImageFromPelloc(const std::shared_ptr<PageContents>& contents, bool includeAllImages,
                                                bool includeBackground);

    using ShareImageRenderer = std::function<cg::Image(const std::shared_ptr<PageContents>&, bool, bool)>;
    static void setShareImageRenderer(ShareImageRenderer renderer);
};
