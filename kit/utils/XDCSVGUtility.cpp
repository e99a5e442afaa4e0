/*
 * Writes contours as SVG text and reads such text back into contours. Going out, a header opens
 * the svg element, a description and path tags follow, and the footer closes it; both tag writers
 * take their path data from pathData. Coming in, execute parses the XML into dictionaries, checks
 * the root and the description, and hands each path's attributes to pathDictToXDCPath, which
 * relies on getUIBezierPathFromString and colorWithHex. That tokenizer is strict, so spacing
 * changed in pathData must still suit it.
 */
#include "kit/utils/XDCSVGUtility.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Scanner.h"
#include "platform/foundation/archives/XMLParser.h"

namespace {

// The platform path applier's SVG form: quadratic pieces write nothing.
std::string pathData(const cg::Path& path)
{
    // Each command letter is joined to its first number and single spaces part the rest, as the
    // reader's tokenizer needs: a line to (10, 0) becomes "L10.000000 0.000000 ".
    std::string out;
    for (const auto& e : path.elements()) {
        const auto* p = e.points;
        switch (e.type) {
        case cg::Path::ElementType::MoveTo:
            out += ns::format("M%f %f ", {p[0].x, p[0].y});
            break;
        case cg::Path::ElementType::LineTo:
            out += ns::format("L%f %f ", {p[0].x, p[0].y});
            break;
        case cg::Path::ElementType::CurveTo:
            out += ns::format("C%f %f %f %f %f %f ", {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y});
            break;
        case cg::Path::ElementType::CloseSubpath:
            out += "z";
            break;
        case cg::Path::ElementType::QuadCurveTo:
            break;
        }
    }
    return out;
}

// The leading number of a token as a 32-bit float; 0 when it has none (the platform's floatValue).
float floatValue(const std::string& text)
{
    ns::Scanner scanner(text);
    float value = 0;
    return scanner.scanFloat(&value) ? value : 0.0f;
}

constexpr const char* kDataOpening = "\n \td=\"\n";
constexpr const char* kTagEnd = "\"/>";

} // namespace

std::string XDCSVGUtility::hexStringForColor(const cg::Color& color)
{
    // Components are expected between 0 and 1: 0.5 becomes 127.5, is cut to 127 and prints as 7F.
    // Two digits are only a minimum width, so a component of 2 would print 1FE.
    auto channel = [](double c) { return static_cast<unsigned long>(static_cast<long>(c * 255)); };
    return ns::format("#%02lX%02lX%02lX", {channel(color.red), channel(color.green), channel(color.blue)});
}

cg::Color XDCSVGUtility::colorWithHex(const std::optional<std::string>& text)
{
    if (!text)
        return {0, 0, 0, 1};
    std::string s = *text;
    if (!s.empty() && s[0] == '#')
        s.erase(0, 1);
    ns::Scanner scanner(s);
    unsigned value = 0;
    if (!scanner.scanHexInt(&value))
        return {0, 0, 0, 1};
    // Red is the highest byte: FF8000 gives 1, 128/255 and 0. The text carries no alpha, so the
    // colour is opaque.
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1};
}

// The svg element is left open for getSVGFooter to close. Paths that set no stroke or fill, such
// as those from pathTagForUIBezier, inherit the black stroke and empty fill. Width and height are
// passed twice because enable-background repeats them.
std::string XDCSVGUtility::getSVGHeaderForWidth(double width, double height, const cg::Rect& viewBox)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">" +
           ns::format("<svg version=\"1.1\" id=\"Contours\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\" width=\"%fpx\" "
                      "height=\"%fpx\" viewBox=\"%f %f %f %f\" enable-background=\"new 0 0 %f %f\" "
                      "xml:space=\"preserve\" stroke=\"black\" fill=\"none\" stroke-linecap='round' "
                      "stroke-linejoin='round'>",
                      {width, height, viewBox.origin.x, viewBox.origin.y, viewBox.size.width, viewBox.size.height,
                       width, height});
}

// Writes shape:version, not the shape:parserVersion that execute refuses. The version stays empty
// without an info dictionary.
std::string XDCSVGUtility::getSVGDescripter()
{
    std::string version;
    if (auto info = ns::Bundle::mainBundle()->infoDictionary())
        version = info->objectForKey("CFBundleVersion").stringOr();
    return std::string("<desc xmlns:shape=\"") + kShapeNamespaceURI + "\"><shape:version>" + version +
           "</shape:version></desc>";
}

std::string XDCSVGUtility::pathTagForUIBezier(const ui::BezierPath& path)
{
    return ns::format("<path stroke-width=\"%f\" d=\" ", {path.lineWidth()}) + pathData(path.path()) + kTagEnd;
}

// A missing outline gives the empty string and an invisible contour gives nothing, so a caller can
// tell the two apart.
std::optional<std::string> XDCSVGUtility::pathTagForContourPath(const XDCPath& contour, long type)
{
    const auto& outline = contour.pathOfType(type);
    if (!outline)
        return std::string();
    std::string cls = contour.isSelected() ? "selected" : "unselected";
    // A missing colour answers 0 for its alpha, as a message to nil does.
    double fillOpacity = contour.fillColor() ? contour.fillColor()->alpha : 0;
    double strokeOpacity = contour.strokeColor() ? contour.strokeColor()->alpha : 0;
    std::string fill = fillOpacity > 0 ? hexStringForColor(*contour.fillColor()) : "none";
    std::string tag;
    // One opacity attribute covers the whole path. A visible stroke supplies it, and the fill's
    // alpha then only chooses between a colour and none: stroke alpha 0.5 with fill alpha 1 writes
    // 0.5.
    if (strokeOpacity > 0) {
        tag = ns::format("<path class=\"%@\"  fill=\"%@\" opacity=\"%f\" stroke=\"%@\" stroke-width=\"%f\"",
                         {cls, fill, strokeOpacity, hexStringForColor(*contour.strokeColor()), outline->lineWidth()});
    } else if (fillOpacity > 0) {
        tag = ns::format("<path class=\"%@\"  fill=\"%@\" opacity=\"%f\" stroke=\"%@\" ",
                         {cls, fill, fillOpacity, "none"});
    } else {
        return std::nullopt;
    }
    return tag + kDataOpening + pathData(outline->path()) + kTagEnd;
}

bool XDCSVGUtility::isNumeric(const std::string& text)
{
    ns::Scanner scanner(text);
    float value = 0;
    return scanner.scanFloat(&value);
}

// Splits at each space or comma, then reads one command at a time. "M0 0 L10 0 z" gives five
// tokens, and the index steps through 0, 2, 4 and 5. Two separators in a row leave an empty token,
// which is refused, and so is empty text.
std::shared_ptr<ui::BezierPath> XDCSVGUtility::getUIBezierPathFromString(const std::string& data)
{
    auto first = data.find_first_not_of(" \t");
    std::string trimmed =
        first == std::string::npos ? "" : data.substr(first, data.find_last_not_of(" \t") - first + 1);
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= trimmed.size(); ++i) {
        if (i == trimmed.size() || trimmed[i] == ' ' || trimmed[i] == ',') {
            tokens.push_back(trimmed.substr(start, i - start));
            start = i + 1;
        }
    }
    auto path = ui::BezierPath::create();
    auto operands = [&](std::size_t i, std::size_t n) {
        // The bound is checked before an operand is read: a curve at index 0 needs tokens 1 to 5,
        // so six in all.
        if (i + n >= tokens.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k)
            if (!isNumeric(tokens[i + k]))
                return false;
        return true;
    };
    std::size_t i = 0;
    while (i < tokens.size()) {
        const std::string& t = tokens[i];
        char c = t.empty() ? '\0' : t[0];
        if (c == 'M' || c == 'L') {
            if (!operands(i, 1))
                return nullptr;
            cg::Point p{floatValue(t.substr(1)), floatValue(tokens[i + 1])};
            if (c == 'M')
                path->moveToPoint(p);
            else
                path->addLineToPoint(p);
            i += 2;
        } else if (c == 'C') {
            if (!operands(i, 5))
                return nullptr;
            cg::Point c1{floatValue(t.substr(1)), floatValue(tokens[i + 1])};
            cg::Point c2{floatValue(tokens[i + 2]), floatValue(tokens[i + 3])};
            cg::Point end{floatValue(tokens[i + 4]), floatValue(tokens[i + 5])};
            // The text gives the end point last, but this call takes it first.
            path->addCurveToPoint(end, c1, c2);
            i += 6;
        } else if ((c == 'z' || c == 'Z') && i + 1 == tokens.size()) {
            path->closePath();
            i += 1;
        } else {
            return nullptr;
        }
    }
    return path;
}

// Gives nothing unless d is a string that parses, so a returned contour has an outline. A missing
// class reads as unselected, although a new XDCPath starts out selected.
XDCPathPtr XDCSVGUtility::pathDictToXDCPath(const ns::Dictionary& attributes)
{
    const ns::Value& d = attributes.objectForKey("d");
    if (!d.isString())
        return nullptr;
    auto path = getUIBezierPathFromString(*d.string());
    if (!path)
        return nullptr;
    auto contour = XDCPath::create();
    contour->setPath(path);
    contour->setIsSelected(attributes.objectForKey("class").stringOr() == "selected");
    const ns::Value& fill = attributes.objectForKey("fill");
    if (fill.isString() && *fill.string() != "none")
        contour->setFillColor(colorWithHex(*fill.string()));
    else
        contour->setFillColor(cg::Color{0, 0, 0, 0});
    const ns::Value& stroke = attributes.objectForKey("stroke");
    if (!stroke.isString() || *stroke.string() == "none") {
        contour->setStrokeColor(cg::Color{0, 0, 0, 0});
    } else {
        contour->setStrokeColor(colorWithHex(*stroke.string()));
        const ns::Value& width = attributes.objectForKey("stroke-width");
        // The contour shares this path object, so a width set after setPath still reaches it.
        if (width.isString())
            path->setLineWidth(floatValue(*width.string()));
    }
    return contour;
}

ns::ErrorPtr XDCSVGCommandToXDCPath::getNSErrorObject(const std::string& message, long code)
{
    return ns::Error::create(kErrorDomain, code, ns::Dictionary::create({{"NSStringEncodingErrorKey", message}}));
}

// Failures return right after onError and only the last step calls onSuccess, so one run reaches
// just one of them. Each callback may be empty. An unreadable path is left out without an error,
// so success can bring an empty list.
void XDCSVGCommandToXDCPath::execute(const std::string& svg,
                                     const std::function<void(std::vector<XDCPathPtr>)>& onSuccess,
                                     const std::function<void(const XDCPathPtr&, float)>& onProgress,
                                     const std::function<void(const ns::ErrorPtr&)>& onError)
{
    auto fail = [&](const char* message, long code) {
        if (onError)
            onError(getNSErrorObject(message, code));
    };
    auto document = ns::dictionaryForXMLData(ns::Data::fromString(svg));
    auto root = document ? document->objectForKey("svg").dictionary() : nullptr;
    if (!root)
        return fail("invalid argument", 400);
    if (root->containsKey("desc")) {
        auto desc = root->objectForKey("desc").dictionary();
        if (!desc)
            return fail("invalid desc element", 400);
        if (desc->containsKey("shape:parserVersion")) {
            if (desc->objectForKey("shape:parserVersion").dictionary())
                return fail("incompatible version", 100);
            return fail("invalid parser version element", 400);
        }
    }
    std::vector<ns::Value> maps;
    // A dictionary here is a single path and an array is several; both become one list for the
    // loop below.
    const ns::Value& paths = root->objectForKey("path");
    if (auto list = paths.array())
        maps = list->values();
    else if (paths.dictionary())
        maps.push_back(paths);
    else
        return fail("invalid argument", 400);
    std::vector<XDCPathPtr> contours;
    for (const ns::Value& map : maps) {
        auto attributes = map.dictionary();
        XDCPathPtr contour = attributes ? XDCSVGUtility::pathDictToXDCPath(*attributes) : nullptr;
        if (!contour)
            continue;
        contours.push_back(contour);
        // Whole percent by integer division: the first of three paths gives 100 / 3 = 33. Skipped
        // paths stay in the divisor, so the last call may report less than 100.
        if (onProgress)
            onProgress(contour, float(long(contours.size() * 100) / long(maps.size())));
    }
    if (onSuccess)
        onSuccess(std::move(contours));
}
