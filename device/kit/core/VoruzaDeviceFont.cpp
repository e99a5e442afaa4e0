/*
 * Registers the kit's font files from the common bundle and hands out fonts at fixed sizes. A
 * face's name enters a mutex-guarded set once its file has registered, and the getters check that
 * set before making a font. So loadVoruzaFonts, or loadCustomFont for a single face, has to
 * succeed for a face before its getters yield anything but nullopt.
 */
#include "device/kit/core/VoruzaDeviceFont.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {
struct Registered {
    std::mutex mutex; // guards names
    std::set<std::string> names;
};

// A function-local static is built on first use, so the set is ready even for a call made during
// another file's static initialisation.
Registered& registered()
{
    static Registered r;
    return r;
}

std::optional<cg::Font> named(const char* name, double size)
{
    // The set decides, not the system: a face available by other means but not registered through
    // this class still gives nullopt.
    if (!VoruzaDeviceFont::isLoaded(name))
        return std::nullopt;
    return cg::Font::fontWithName(name, size);
}
} // namespace

bool VoruzaDeviceFont::loadCustomFont(const std::string& name)
{
    auto common = VoruzaDeviceBundleManager::voruzaCommonBundle();
    // The common bundle has no fallback and may be null; that ends here as a plain false, with the
    // set unchanged.
    auto path = common ? common->pathForResource(name, "otf") : std::nullopt;
    if (!path || !cg::registerFontFile(*path))
        return false;
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    r.names.insert(name);
    return true;
}

void VoruzaDeviceFont::loadVoruzaFonts()
{
    static std::once_flag once;
    // Concurrent callers wait until the first has finished, so the set is filled when any of them
    // returns. Later calls do nothing, so a face that was missing the first time is not tried
    // again here.
    std::call_once(once, [] {
        // The three faces join the font set in one change of it.
        auto common = VoruzaDeviceBundleManager::voruzaCommonBundle();
        // The two lists grow together, and added is read by the same index. If the regular face
        // has no file, names holds light and bold, and added[1] belongs to bold. Pushing to one
        // list alone would credit a result to the wrong face.
        std::vector<std::string> names, paths;
        for (const char* name : {kLight, kRegular, kBold}) {
            if (auto path = common ? common->pathForResource(name, "otf") : std::nullopt) {
                names.emplace_back(name);
                paths.push_back(*path);
            } else {
                ns::log(ns::LogLevel::Debug, std::string("device kit font not registered: ") + name);
            }
        }
        const std::vector<bool> added = cg::registerFontFiles(paths);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (added[i]) {
                auto& r = registered();
                std::lock_guard lock(r.mutex);
                r.names.insert(names[i]);
            } else {
                // The kit's rule: an unregistered face is skipped and its getters yield no font.
                ns::log(ns::LogLevel::Debug, "device kit font not registered: " + names[i]);
            }
        }
    });
}

bool VoruzaDeviceFont::isLoaded(const std::string& name)
{
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    return r.names.count(name) != 0;
}

std::optional<cg::Font> VoruzaDeviceFont::popupFontTitle()
{
    return named(kLight, 17);
}
std::optional<cg::Font> VoruzaDeviceFont::popupFontText()
{
    return named(kLight, 14);
}
std::optional<cg::Font> VoruzaDeviceFont::standardFontExtraSmall()
{
    return named(kLight, 11);
}
std::optional<cg::Font> VoruzaDeviceFont::standardMediumFontExtraSmall()
{
    return named(kRegular, 11);
}
std::optional<cg::Font> VoruzaDeviceFont::standardFontSmall()
{
    return named(kLight, 14);
}
std::optional<cg::Font> VoruzaDeviceFont::standardFontMedium()
{
    return named(kLight, 17);
}
std::optional<cg::Font> VoruzaDeviceFont::standardMediumFontMedium()
{
    return named(kRegular, 17);
}
std::optional<cg::Font> VoruzaDeviceFont::standardFontLarge()
{
    return named(kLight, 21);
}
std::optional<cg::Font> VoruzaDeviceFont::boldFontLarge()
{
    return named(kBold, 21);
}
// The symbol face is not in the list loadVoruzaFonts goes through; loadCustomFont(kSymbol)
// registers it.
std::optional<cg::Font> VoruzaDeviceFont::symbolFontLarge()
{
    return named(kSymbol, 26);
}
std::optional<cg::Font> VoruzaDeviceFont::standardFontExtraLarge()
{
    return named(kLight, 26);
}

void VoruzaDeviceFont::setText(const std::string& text, ui::Label& label, const std::optional<cg::Font>& font,
                               double lineSpacing)
{
    cg::ParagraphStyle paragraph;
    paragraph.lineSpacing = lineSpacing;
    paragraph.alignment = cg::TextAlignment::Center;
    cg::TextAttributes attributes;
    attributes.font = font;
    attributes.paragraphStyle = paragraph;
    label.setAttributedText(cg::AttributedString(text, attributes));
    label.setTextAlignment(cg::TextAlignment::Center);
    // Comes last because it measures the text, font and line spacing just set. It changes the
    // label's size, so position the label after this call.
    label.sizeToFit();
}
