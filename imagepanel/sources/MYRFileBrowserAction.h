#pragma once

#include "imagepanel/sources/MYRBrowserImageAction.h"

#include <memory>
#include <vector>

class VoruzaSelection;

// Places what the user picks in the asset browser: several cloud files at once, or one library image, photo
// or package page.
class MYRFileBrowserAction : public MYRBrowserImageAction {
public:
    static std::shared_ptr<MYRFileBrowserAction> create() { return std::make_shared<MYRFileBrowserAction>(); }
    MYRFileBrowserAction();

    // Without a network the alert shows and the pick ends; no browser opens.
    void runAction() override;
    // The browser's answer. A list in which nothing can be handed over ends the pick; so does a page index or
    // an image id that names nothing.
    void browserDidSelect(const std::vector<std::shared_ptr<VoruzaSelection>>& selections, bool multipleSelection);
};
