/*
 * Reads ruler packs from disk and turns contour outlines into vector shapes. One route takes
 * folder names from an index, opens each folder as a composite and gives the resulting pack to the
 * ruler's switcher; its shapes are recorded as file URLs and not parsed here. The other route
 * parses contour files, fits their outlines around a common centre and runs them through
 * CGPathToVoruzaDevicePathConverter. Entries that cannot be used are skipped, so one bad file or
 * folder does not end the loading of the rest. No state is kept between calls.
 */
#include "device/ruler/packs/TWKStravenPack.h"

#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPackSwitcherViewController.h"
#include "device/ruler/packs/CGPathToVoruzaDevicePathConverter.h"
#include "kit/Localization.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr const char* kTraceableKey = "stravenPack#traceable";
constexpr long kContourIncompatibleVersionCode = 100;

// The contents of a regular file of at most `limit` bytes; nothing for anything else.
std::optional<ns::Data> readCapped(const std::string& path, std::uint64_t limit, std::string_view what)
{
    auto files = ns::FileManager::defaultManager();
    bool isDirectory = false;
    if (!files->fileExistsAtPath(path, &isDirectory) || isDirectory)
        return std::nullopt;
    const auto attributes = files->attributesOfItemAtPath(path);
    // Checking the size first keeps an oversized file out of memory. When no attributes can be
    // had, the read goes ahead and the check on the length read decides.
    if (attributes && attributes->size > limit) {
        ns::logWarning(std::string(what) + " is larger than " + std::to_string(limit) + " bytes, not read: " + path);
        return std::nullopt;
    }
    auto data = files->contentsAtPath(path);
    // The file may have grown between the size check and the read, so the limit is applied again
    // to what was actually read.
    if (data && data->length() > limit) {
        ns::logWarning(std::string(what) + " grew past " + std::to_string(limit) + " bytes, not read: " + path);
        return std::nullopt;
    }
    return data;
}

// The length of a line break starting at `at`, 0 when there is none: CR, LF, VT, FF, NEL, LS and PS.
std::size_t lineBreakAt(std::string_view text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    // CR and LF count as two breaks, so "a\r\nb" splits into "a", an empty line and "b". The index
    // reader drops the empty one as blank.
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(text[at + 2]);
        if (d == 0xA8 || d == 0xA9)
            return 3;
    }
    return 0;
}

// The pieces are views into the text, which must outlive them. Whatever follows the last break is
// added too, so an empty text gives one empty line and a final line needs no break after it.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = lineBreakAt(text, i)) {
            lines.push_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Whether the line holds nothing but white space (ASCII blanks, no-break and the typographic spaces).
bool isBlank(std::string_view line)
{
    // An empty line passes straight through the loop and counts as blank. The multi-byte cases
    // look at whole UTF-8 sequences, which the index reader has validated beforehand.
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0xA0) {
            i += 2;
        } else if (c == 0xE3 && line.substr(i, 3) == "\xE3\x80\x80") {
            i += 3;
        } else if (c == 0xE2 && i + 2 < line.size()) {
            const auto b = static_cast<unsigned char>(line[i + 1]), d = static_cast<unsigned char>(line[i + 2]);
            // With the lead byte E2 these are U+2000 to U+200A (80 80 to 80 8A), U+202F (80 AF)
            // and U+205F (81 9F).
            const bool space = (b == 0x80 && (d <= 0x8A || d == 0xAF)) || (b == 0x81 && d == 0x9F);
            if (!space)
                return false;
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// A line may only name a folder inside the packs folder.
bool isSingleFolderName(std::string_view line)
{
    // A slash or ".." could lead the joined path out of the packs folder, and "." would name the
    // packs folder itself. The line is not trimmed, so spaces around a name are part of it.
    return line != "." && line != ".." && line.find('/') == std::string_view::npos &&
           line.find('\0') == std::string_view::npos;
}

} // namespace

std::vector<ns::URL> TWKStravenPack::loadStravenPackListFromIndexFile(const std::string& indexFile,
                                                                      const ns::URL& inFolder)
{
    std::vector<ns::URL> folders;
    const ns::URL indexURL = inFolder.URLByAppendingPathComponent(indexFile, false);
    const auto data = readCapped(indexURL.path(), kMaxIndexBytes, "A ruler pack index");
    // The blank test and the line splitting work on UTF-8 sequences, so an index in another
    // encoding lists nothing at all.
    if (!data || !ns::isValidUTF8(data->view()))
        return folders;
    auto files = ns::FileManager::defaultManager();
    for (std::string_view line : splitAtLineBreaks(data->view())) {
        if (isBlank(line))
            continue;
        if (!isSingleFolderName(line)) {
            ns::logWarning("A ruler pack index line that is not one folder name is skipped: " + std::string(line));
            continue;
        }
        ns::URL folder = inFolder.URLByAppendingPathComponent(line, true);
        bool isDirectory = false;
        // The index may name folders that are absent or are plain files; these are dropped without
        // a log entry.
        if (files->fileExistsAtPath(folder.path(), &isDirectory) && isDirectory)
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::shared_ptr<VoruzaDeviceStravenPack> TWKStravenPack::stravenPackFromVoruzaDcx(const ns::URL& folder)
{
    ns::ErrorPtr error;
    auto composite = VoruzaDCXComposite::compositeFromPath(folder.path(), nullptr, &error);
    if (!composite) {
        ns::logError("ERROR: failed to create composite document for folder, " +
                     (error ? error->localizedDescription() : std::string("(no error)")));
        return nullptr;
    }
    auto branch = composite->current();
    // A missing current branch becomes an empty list, so the return below also guards the later
    // uses of branch.
    const auto children = branch ? branch->getChildrenOf(nullptr) : std::vector<VoruzaDCXCompositeBranch::NodePtr>();
    if (children.empty()) {
        ns::logWarning("A ruler pack composite holds no pack node: " + folder.path());
        return nullptr;
    }
    // Just the first child becomes the pack, and further ones are ignored. This is a reference
    // into children, which therefore has to stay alive and unchanged to the end of the method.
    const auto& node = children.front();

    cg::Image icon;
    // The icon is looked for among the components of the whole branch, not just those of the pack
    // node. The first one named "icon" settles it: the loop ends there even if its file is missing
    // or cannot be decoded, and the pack gets an empty image.
    for (const auto& component : branch->getAllComponents()) {
        if (component->name() != std::optional<std::string>("icon"))
            continue;
        if (auto path = branch->pathForComponent(*component, nullptr)) {
            try {
                icon = cg::decodeImageFile(*path);
            } catch (const cg::ImageError& e) {
                // A pack read from a folder may hold any bytes: without its icon it is still a pack.
                ns::logWarning("A ruler pack's icon is no picture: " + *path + ": " + e.what());
            }
        }
        break;
    }
    // A node identifier that is missing or does not parse as a UUID leaves the pack without one,
    // but does not reject it.
    const auto id = node->nodeId() ? ns::UUID::fromString(*node->nodeId()) : std::nullopt;
    const auto traceable = node->valueForKey(kTraceableKey).boolValue() ? VoruzaDeviceStravenPackTraceable::Yes
                                                                        : VoruzaDeviceStravenPackTraceable::No;
    auto pack = VoruzaDeviceStravenPack::initWithUUID(id, node->name(), icon, traceable);

    auto files = ns::FileManager::defaultManager();
    std::vector<ns::UUID> shapeIDs;
    for (const auto& component : branch->getComponentsOf(node)) {
        const auto componentId = component->componentId();
        const auto shapeID = componentId ? ns::UUID::fromString(*componentId) : std::nullopt;
        const auto path = branch->pathForComponent(*component, nullptr);
        // A shape without an identifier or a readable file of sensible size could never be chosen or drawn.
        if (!shapeID || !path) {
            ns::logWarning("A ruler pack shape without an identifier or a file is skipped in " + folder.path());
            continue;
        }
        const auto attributes = files->attributesOfItemAtPath(*path);
        // Folders and other special files are refused along with oversized ones. A file of exactly
        // kMaxContourBytes, 16,777,216 bytes, is still accepted.
        if (!attributes || attributes->type != ns::FileAttributes::Type::Regular ||
            attributes->size > kMaxContourBytes) {
            ns::logWarning("A ruler pack shape file that is missing or too large is skipped: " + *path);
            continue;
        }
        // The pack receives the file's URL, not a parsed shape, so a malformed contour is not
        // noticed at this point.
        pack->addPathShapeWithUUID(*shapeID, ns::URL::fileURLWithPath(*path));
        shapeIDs.push_back(*shapeID);
    }
    // The identifiers are in component order and hold just those whose shape was added, so skipped
    // components leave no entry behind.
    pack->setShapeIDs(std::move(shapeIDs));
    return pack;
}

void TWKStravenPack::addAllStravenPacksInFolder(const ns::URL& folder, const std::string& indexFile,
                                                VoruzaDeviceStraven& straven)
{
    for (const auto& url : loadStravenPackListFromIndexFile(indexFile, folder)) {
        auto pack = stravenPackFromVoruzaDcx(url);
        // A folder that yields no pack has already been logged, and loading goes on with the next
        // one. The others reach the switcher in index order, with their names localised
        // beforehand.
        if (!pack)
            continue;
        pack->setName(twk::LocalizeOptionalZString(pack->name()));
        straven.stravenPackSwitcherViewController()->addStravenPack(pack);
    }
}

std::shared_ptr<VoruzaDeviceStravenPack>
TWKStravenPack::stravenPackFromContourSVG(const std::vector<std::string>& paths, const std::vector<ns::UUID>& withUUIDs,
                                          ns::ErrorPtr* error)
{
    // Clearing the error first means that one found afterwards comes from this call. A pack is
    // returned in either case, even when no file gave a shape.
    if (error)
        error->reset();
    auto pack =
        VoruzaDeviceStravenPack::initWithUUID(std::nullopt, std::nullopt, {}, VoruzaDeviceStravenPackTraceable::No);
    std::vector<ns::UUID> shapeIDs;
    // Surplus entries in the longer list are ignored: three paths with two UUIDs read two files.
    const std::size_t n = std::min(paths.size(), withUUIDs.size());
    for (std::size_t i = 0; i < n; ++i) {
        ns::ErrorPtr readError;
        // The 100 by 100 size matches the fixed centre (50, 50) used by the fitting, so the
        // outlines land between 0 and 100. A file that cannot be read gives neither a shape nor an
        // error, and is left out without touching the caller's error.
        auto shape = shapeFromContourSVG(ns::URL::fileURLWithPath(paths[i]), {100, 100}, &readError);
        if (shape) {
            pack->addPathShapeWithUUID(withUUIDs[i], shape);
            shapeIDs.push_back(withUUIDs[i]);
        } else if (readError && error) {
            *error = readError;
        }
    }
    pack->setShapeIDs(std::move(shapeIDs));
    return pack;
}

std::shared_ptr<VoruzaDeviceVectorShape> TWKStravenPack::shapeFromContourSVG(const ns::URL& url, cg::Size size,
                                                                             ns::ErrorPtr* error)
{
    const auto data = readCapped(url.path(), kMaxContourBytes, "A contour file");
    if (!data || !ns::isValidUTF8(data->view()))
        return nullptr;
    std::shared_ptr<VoruzaDeviceVectorShape> shape;
    // The callbacks write to locals by reference and shape is returned right after, so they have
    // to run before execute returns. The error is set on failure alone and never cleared here; a
    // caller that tests it must pass in an empty one.
    XDCSVGCommandToXDCPath::execute(
        std::string(data->view()), [&](std::vector<XDCPathPtr> contours) { shape = shapeFromXDCPaths(contours, size); },
        nullptr,
        [&](const ns::ErrorPtr& failure) {
            if (!error)
                return;
            // The version code counts only together with the reader's own domain, since another
            // domain may use the same number. Any other failure becomes ContourRejected.
            const bool version = failure && failure->domain() == XDCSVGCommandToXDCPath::kErrorDomain &&
                                 failure->code() == kContourIncompatibleVersionCode;
            *error = ns::Error::create(kErrorDomain, version ? ContourVersionRejected : ContourRejected);
        });
    return shape;
}

std::shared_ptr<VoruzaDeviceVectorShape> TWKStravenPack::shapeFromXDCPaths(const std::vector<XDCPathPtr>& paths,
                                                                           cg::Size size)
{
    if (paths.empty())
        return nullptr;
    // The box starts unset, not as a zero rectangle, which would stretch it to the origin.
    // Contours spanning x 10 to 20 and 30 to 50 give 10 to 50, a width of 40. Contours without an
    // outline or bounds do not take part.
    std::optional<cg::Rect> box;
    for (const auto& contour : paths) {
        const auto bounds = contour && contour->path() ? contour->path()->path().pathBoundingBox() : std::nullopt;
        if (!bounds)
            continue;
        if (!box) {
            box = bounds;
            continue;
        }
        const double x0 = std::min(box->minX(), bounds->minX()), y0 = std::min(box->minY(), bounds->minY());
        const double x1 = std::max(box->maxX(), bounds->maxX()), y1 = std::max(box->maxY(), bounds->maxY());
        box = cg::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    const cg::Rect b = box.value_or(cg::Rect());
    // A flat box scales by its other side; a single point keeps its size.
    const double inf = std::numeric_limits<double>::infinity();
    // The smaller scale wins, so the proportions are kept and both sides fit. A 200 by 50 box in a
    // 100 by 100 size gives 0.5 and 2, so it is scaled by 0.5 to 100 by 25. A zero side gives
    // infinity and thus leaves the choice to the other side.
    const double sx = b.size.width > 0 ? size.width / b.size.width : inf;
    const double sy = b.size.height > 0 ? size.height / b.size.height : inf;
    double s = std::min(sx, sy);
    if (!std::isfinite(s))
        s = 1;
    const double cx = b.minX() + b.size.width / 2, cy = b.minY() + b.size.height / 2;
    // The shift carries the centre of the box to (50, 50), whatever the size asked for. For a box
    // from x 20 to 220 scaled by 0.5 the centre is 120 and the shift 50 - 60 = -10, so 20 goes to
    // 0 and 220 to 100.
    const cg::AffineTransform fit{s, 0, 0, s, 50 - s * cx, 50 - s * cy};

    std::vector<VoruzaDeviceVectorPathPtr> out;
    for (const auto& contour : paths) {
        if (!contour || !contour->path())
            continue;
        auto fitted = ui::BezierPath::create();
        fitted->path() = contour->path()->path().transformed(fit);
        fitted->setLineWidth(contour->path()->lineWidth());
        // The caller's contour now holds the fitted outline, so a second call would start from
        // that one and not from the original. The line width is carried over unscaled.
        contour->setPath(fitted);
        // Each contour gets its own converter, so no open sub-path or closed flag passes from one
        // to the next. They all append to the same list, which keeps the contour order.
        CGPathToVoruzaDevicePathConverter converter(out);
        for (const auto& element : fitted->path().elements())
            converter.applier(element);
        converter.endPath();
    }
    return VoruzaDeviceVectorShape::shapeWithPaths(std::move(out));
}

std::shared_ptr<VoruzaDeviceVectorShape> TWKStravenPack::vectorShapeForBasicShapeAtIndex(std::size_t index)
{
    using Line = VoruzaDeviceVectorSegmentLine;
    using Curve = VoruzaDeviceVectorSegmentBezierCurve;
    // Joins consecutive points, so n points give n - 1 segments. A closed outline has to repeat
    // its first point to get its last side: the square lists five points for four sides.
    auto lines = [](std::vector<cg::Point> points) {
        std::vector<VoruzaDeviceVectorSegmentPtr> segments;
        for (std::size_t i = 1; i < points.size(); ++i)
            segments.push_back(Line::lineForStartPoint(points[i - 1], points[i]));
        return segments;
    };
    using Path = VoruzaDeviceVectorPath;
    switch (index) {
    case 0:
        // Two open parallel diagonals, on x + y = 84 and x + y = 116, lie at equal distances on
        // either side of the centre (50, 50).
        return VoruzaDeviceVectorShape::shapeWithPaths({Path::pathWithSegments(lines({{3, 81}, {81, 3}}), false),
                                                        Path::pathWithSegments(lines({{19, 97}, {97, 19}}), false)});
    case 1: {
        // Four cubics approximate a circle of radius 47 around (50, 50). The control points lie
        // about 0.55228 of the radius from the ends of each quarter: 47 * 0.55228 = 25.95716,
        // hence k = 50 - 25.95716 and m = 50 + 25.95716.
        const double k = 24.04284, m = 75.95716;
        return VoruzaDeviceVectorShape::shapeWithPaths(
            {Path::pathWithSegments({Curve::curveForStartPoint({3, 50}, {50, 3}, {3, k}, {k, 3}),
                                     Curve::curveForStartPoint({50, 3}, {97, 50}, {m, 3}, {97, k}),
                                     Curve::curveForStartPoint({97, 50}, {50, 97}, {97, m}, {m, 97}),
                                     Curve::curveForStartPoint({50, 97}, {3, 50}, {k, 97}, {3, m})},
                                    true)});
    }
    case 2:
        // The square runs from 3 to 97 on both axes, which leaves the same margin of 3 that the
        // circle and the triangle keep.
        return VoruzaDeviceVectorShape::shapeWithPaths(
            {Path::pathWithSegments(lines({{3, 3}, {97, 3}, {97, 97}, {3, 97}, {3, 3}}), true)});
    case 3:
        return VoruzaDeviceVectorShape::shapeWithPaths(
            {Path::pathWithSegments(lines({{50, 3}, {3, 97}, {97, 97}, {50, 3}}), true)});
    default:
        return nullptr;
    }
}
