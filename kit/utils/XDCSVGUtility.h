#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/BezierPath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A contour: an outline with fill and stroke colours and a selected state.
class XDCPath {
public:
    static std::shared_ptr<XDCPath> create() { return std::make_shared<XDCPath>(); }

    const std::shared_ptr<ui::BezierPath>& path() const { return path_; }
    void setPath(std::shared_ptr<ui::BezierPath> path) { path_ = std::move(path); }
    const std::shared_ptr<ui::BezierPath>& smoothPath() const { return smoothPath_; }
    void setSmoothPath(std::shared_ptr<ui::BezierPath> path) { smoothPath_ = std::move(path); }
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected) { selected_ = selected; }
    const std::optional<cg::Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<cg::Color> color) { fillColor_ = color; }
    const std::optional<cg::Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<cg::Color> color) { strokeColor_ = color; }
    std::int64_t smoothening() const { return smoothening_; }
    void setSmoothening(std::int64_t value) { smoothening_ = value; }

    // The smooth path for type 1, the outline for any other.
    const std::shared_ptr<ui::BezierPath>& pathOfType(long type) const { return type == 1 ? smoothPath_ : path_; }

private:
    std::shared_ptr<ui::BezierPath> path_;
    std::shared_ptr<ui::BezierPath> smoothPath_;
    bool selected_ = true;
    std::optional<cg::Color> fillColor_;
    std::optional<cg::Color> strokeColor_;
    std::int64_t smoothening_ = 0;
};
using XDCPathPtr = std::shared_ptr<XDCPath>;

// The contour dialect of SVG: a writer of header, description, path tags and footer, and a reader of path
// data and colours.
class XDCSVGUtility {
public:
    // "#RRGGBB", each channel its component x 255 truncated.
    static std::string hexStringForColor(const cg::Color& color);
    // Opaque black for a missing string or one that does not scan.
    static cg::Color colorWithHex(const std::optional<std::string>& text);
    static std::string getSVGHeaderForWidth(double width, double height, const cg::Rect& viewBox);
    static std::string getSVGDescripter();
    static std::string getSVGFooter() { return "</svg>"; }
    static std::string pathTagForUIBezier(const ui::BezierPath& path);
    // The empty string without an outline of that type; nothing when both colours are transparent.
    static std::optional<std::string> pathTagForContourPath(const XDCPath& contour, long type);
    // A strict subset of SVG path data (absolute M, L, C and a final z); nothing for anything else.
    static std::shared_ptr<ui::BezierPath> getUIBezierPathFromString(const std::string& data);
    static XDCPathPtr pathDictToXDCPath(const ns::Dictionary& attributes);
    static bool isNumeric(const std::string& text);

    // The namespace the description declares for its shape prefix.
    static constexpr const char* kShapeNamespaceURI = "http://ns.voruza.com/pelloc/contour-shape/1.0/";
};

// Turns the text of a contour SVG file into contours, synchronously: progress calls, then success or error.
class XDCSVGCommandToXDCPath {
public:
    static void execute(const std::string& svg, const std::function<void(std::vector<XDCPathPtr>)>& onSuccess,
                        const std::function<void(const XDCPathPtr&, float)>& onProgress,
                        const std::function<void(const ns::ErrorPtr&)>& onError);
    static ns::ErrorPtr getNSErrorObject(const std::string& message, long code = 400);

    static constexpr const char* kErrorDomain = "contour";
};
