#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
}

// The six ways of holding a pen, each a writing-style bit with its picture "writingStyleN" (and
// "writingStyleNselected"), in the order the pages make their buttons: left horizontal, right horizontal, left
// average, right average, left vertical, right vertical.
struct VoruzaDeviceWritingStylePictures {
    struct Picture {
        unsigned long style;
        int image;
    };
    static constexpr Picture kPictures[] = {{32, 1}, {4, 2}, {16, 3}, {2, 4}, {8, 5}, {1, 6}};

    // The picture's name for a style; 0 shows as right horizontal, a value outside the six has none.
    static std::optional<std::string> imageNameForWritingStyle(unsigned long style)
    {
        if (style == 0)
            style = 4;
        for (const auto& p : kPictures)
            if (p.style == style)
                return "writingStyle" + std::to_string(p.image);
        return std::nullopt;
    }
    // The picture's button: its image, and the tinted "selected" image; a touch up inside calls `pressed` for
    // `target` with the button.
    static std::shared_ptr<ui::Button> makeButton(const Picture& picture, const void* target,
                                                  std::function<void(ui::Button&)> pressed);
};
