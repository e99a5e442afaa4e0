#pragma once

#include "platform/graphics/Text.h"

#include <optional>
#include <string>

namespace ui {
class Label;
}

// The kit's fonts: three faces kept as files in the common bundle, registered once, and the sizes the
// kit's views use. A getter yields no font while its face is not registered.
struct VoruzaDeviceFont {
    static constexpr const char* kLight = "VoruzaClean-Light";
    static constexpr const char* kRegular = "VoruzaClean-Regular";
    static constexpr const char* kBold = "VoruzaClean-Bold";
    // A system face the kit names; this machine has no such file.
    static constexpr const char* kSymbol = "EuphemiaUCAS";

    // Registers "<name>.otf" of the common bundle; false when the file is missing or unreadable.
    [[nodiscard]] static bool loadCustomFont(const std::string& name);
    // The three faces, once per process.
    static void loadVoruzaFonts();
    // Whether a face of that name was registered here.
    static bool isLoaded(const std::string& name);

    static std::optional<cg::Font> popupFontTitle();
    static std::optional<cg::Font> popupFontText();
    static std::optional<cg::Font> standardFontExtraSmall();
    static std::optional<cg::Font> standardMediumFontExtraSmall();
    static std::optional<cg::Font> standardFontSmall();
    static std::optional<cg::Font> standardFontMedium();
    static std::optional<cg::Font> standardMediumFontMedium();
    static std::optional<cg::Font> standardFontLarge();
    static std::optional<cg::Font> boldFontLarge();
    static std::optional<cg::Font> symbolFontLarge();
    static std::optional<cg::Font> standardFontExtraLarge();

    // The label shows the text centred in the font, lines `lineSpacing` apart, and is sized to fit it.
    static void setText(const std::string& text, ui::Label& forLabel, const std::optional<cg::Font>& font,
                        double lineSpacing = 4);
};
