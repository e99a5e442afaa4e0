#pragma once

#include <memory>

class MYRLayersPanelInternalDelegate;
class MYRPopupMenu;

// The small menus of the layers panel's operations bars: the flip menu and the one-entry confirmations, whose
// entry carries the action out while any other way of closing them changes nothing. The entries hold the
// delegate until the menu goes.
class MYRLayersPanelPopupMenus {
public:
    static std::shared_ptr<MYRPopupMenu> flipMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& delegate);
    static std::shared_ptr<MYRPopupMenu>
    confirmDeleteLayerMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& delegate);
    static std::shared_ptr<MYRPopupMenu>
    confirmDeleteImageMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& delegate);
    static std::shared_ptr<MYRPopupMenu>
    confirmMergeMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& delegate);
};
