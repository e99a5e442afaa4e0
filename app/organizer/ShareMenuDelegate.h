#pragma once

#include <memory>

// The delegate of the drawing tool bar's share menu.
class ShareMenuDelegate {
public:
    virtual ~ShareMenuDelegate() = default;
    static std::shared_ptr<ShareMenuDelegate> init() { return std::make_shared<ShareMenuDelegate>(); }
};
