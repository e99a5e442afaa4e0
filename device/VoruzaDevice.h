#pragma once

#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <optional>

// The device kit's facade.
class VoruzaDevice {
public:
    static std::shared_ptr<VoruzaDevice> sharedInstance();

    const std::optional<cg::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(const cg::Color& color) { accentColor_ = color; }

private:
    std::optional<cg::Color> accentColor_;
};
