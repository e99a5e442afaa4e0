#pragma once

#include <memory>
#include <string>

namespace ui {
class View;
}

// The publishing screens' bar title: the network's logo with the title at its right, in the kit's bar face.
[[nodiscard]] std::shared_ptr<ui::View> createPublishTitleView(const std::string& title);
