#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace ui {
class View;
}

// The "powered by" line with the portfolio network's logo, as the community panel and the grid's header show it:
// a container centred in `width` at `y`, as tall as the logo, the text's bottom on the logo's bottom and the
// logo after the text.
[[nodiscard]] std::shared_ptr<ui::View> OGQCommunityCreditLine(const std::string& text, const cg::Image& logo,
                                                               double width, double y);
// The two thin lines beside a credit line at `y`, each reaching to 20 points from it: the left one from x 0,
// the right one from 20 points past its right half.
struct OGQCommunityCreditRules {
    cg::Rect left;
    cg::Rect right;
};
[[nodiscard]] OGQCommunityCreditRules OGQCommunityCreditRulesFor(const ui::View& credit, double width, double y,
                                                                 double height);
