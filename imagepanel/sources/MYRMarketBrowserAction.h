#pragma once

#include "imagepanel/sources/MYRBrowserImageAction.h"

#include <memory>

class VoruzaMarketAsset;

// Places the asset the user picks in the market browser, which shows every category but brushes.
class MYRMarketBrowserAction : public MYRBrowserImageAction {
public:
    static std::shared_ptr<MYRMarketBrowserAction> create() { return std::make_shared<MYRMarketBrowserAction>(); }
    MYRMarketBrowserAction();

    bool shouldShowAction() override { return true; }
    // Without a network the alert shows and the pick ends; no browser opens.
    void runAction() override;
    // The browser's answer; no asset ends the pick.
    void browserDidSelect(const std::shared_ptr<VoruzaMarketAsset>& asset);
};
