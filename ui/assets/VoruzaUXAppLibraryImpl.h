#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}

// The app catalogue's presenter, class side: the catalogue's resource bundle and its pictures.
class VoruzaUXAppLibraryImpl {
public:
    // "AppLibrary.bundle" inside the kit's resources bundle, located once per process (the same bundle the
    // catalogue's records read their category texts from); nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The PNG of that name (given without extension; a ".png" ending is dropped) from that bundle, the screen
    // scale's variant first; none when the bundle or the picture is missing.
    static std::optional<cg::Image> imageNamed(const std::string& name);
};
