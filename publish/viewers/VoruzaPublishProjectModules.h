#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"

#include <optional>
#include <string>

// The rules that place a project's modules, apart from the views: the metrics of a width, an image module's
// frame and address, the style block every module page starts with, the pages themselves and the background's
// anchor. A project is designed 724 points wide; everything scales from there.

// The left margin of comment rows on a phone.
inline constexpr double kGXProjectCommentsCellHMarginLeft = 12.0;

// Phones and pads place modules and comments differently.
enum class VoruzaPublishLayoutIdiom { Phone, Pad };

struct VoruzaPublishProjectMetrics {
    double width = 0;
    double scaleFactor = 0;
    // Left and right of framed modules.
    double hMargin = 0;
    // Left and right of the comments and the footer.
    double commentHMargin = 0;
};
[[nodiscard]] VoruzaPublishProjectMetrics VoruzaPublishProjectMetricsForWidth(double width,
                                                                              VoruzaPublishLayoutIdiom idiom);

// Where an image module goes: its image's address, its frame at `top`, its caption and the width a caption has.
struct VoruzaPublishImageModulePlace {
    std::string url;
    ui::Rect frame;
    bool fullBleed = false;
    double availableWidth = 0;
    std::optional<std::string> caption;
};
// None for a module that cannot be placed: one without any address, or a full-bleed one without a width.
[[nodiscard]] std::optional<VoruzaPublishImageModulePlace>
VoruzaPublishImageModulePlaceFor(const ns::Value& module, const VoruzaPublishProjectMetrics& metrics, double top,
                                 VoruzaPublishLayoutIdiom idiom);

// The style element in front of every module page, from the project's style sheet, links in `linkColor`. Values
// from the network never end the element: a "<" in them is written as its CSS escape.
[[nodiscard]] std::string VoruzaPublishProjectModuleCSS(const ns::Value& styles, const ui::Color& linkColor);
// The script a long press asks for the link under a point.
extern const char* const kVoruzaPublishModuleLinkScript;
[[nodiscard]] std::string VoruzaPublishTextModulePage(const std::string& css, const std::string& text);
[[nodiscard]] std::string VoruzaPublishCaptionModulePage(const std::string& css, const std::string& caption);
// Laid out 600 wide and scaled to the view.
[[nodiscard]] std::string VoruzaPublishEmbedModulePage(const std::string& css, const std::string& embed);
inline constexpr int kVoruzaPublishEmbedViewportWidth = 600;

// The style sheet's background colour, or none for a missing or unreadable one.
[[nodiscard]] std::optional<ui::Color> VoruzaPublishProjectBackgroundColor(const ns::Value& styles);
// The anchor of a repeating background by its position keywords; none for an empty position.
[[nodiscard]] std::optional<ui::Point> VoruzaPublishBackgroundAnchor(const std::string& position);
