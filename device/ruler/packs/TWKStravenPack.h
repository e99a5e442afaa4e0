#pragma once

#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "kit/utils/XDCSVGUtility.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VoruzaDeviceStraven;

// Ruler shape packs made from files: a packs folder whose index lists one composite folder per pack, and a pack
// built in memory from contour SVG files. Class operations only.
struct TWKStravenPack {
    static constexpr const char* kErrorDomain = "TWKStravenPackErrorDomain";
    enum ErrorCode : long { ContourRejected = 1, ContourVersionRejected = 2 };

    // Larger index or shape files are not read.
    static constexpr std::uint64_t kMaxIndexBytes = 1 << 20;
    static constexpr std::uint64_t kMaxContourBytes = 16 << 20;

    // Reads every listed pack, localises its name and hands it to the ruler's pack switcher.
    static void addAllStravenPacksInFolder(const ns::URL& folder, const std::string& indexFile,
                                           VoruzaDeviceStraven& straven);
    // The pack folders the index names, in file order. Blank lines, names of nothing or of a file, and lines that
    // are not one folder name ("/", ".", "..", NUL) are skipped; a missing or oversized index lists none.
    static std::vector<ns::URL> loadStravenPackListFromIndexFile(const std::string& indexFile, const ns::URL& inFolder);
    // One pack from a composite folder; none when the composite cannot be opened or has no pack node.
    static std::shared_ptr<VoruzaDeviceStravenPack> stravenPackFromVoruzaDcx(const ns::URL& folder);
    // A stamp pack of the files read with the UUIDs, pairwise; a rejected file is left out and its error (the
    // last one) reported.
    static std::shared_ptr<VoruzaDeviceStravenPack> stravenPackFromContourSVG(const std::vector<std::string>& paths,
                                                                              const std::vector<ns::UUID>& withUUIDs,
                                                                              ns::ErrorPtr* error);
    // None for an unreadable file (no error) or one the contour reader rejects (error code 1, or 2 for its
    // version).
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeFromContourSVG(const ns::URL& url, cg::Size size,
                                                                        ns::ErrorPtr* error);
    // The contours fitted into the size, centred on (50, 50); their outlines are replaced by the fitted ones.
    // None for an empty list.
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeFromXDCPaths(const std::vector<XDCPathPtr>& paths,
                                                                      cg::Size size);
    // The basic pack's outlines in a 100 x 100 box: line, circle, square, triangle; none above 3.
    static std::shared_ptr<VoruzaDeviceVectorShape> vectorShapeForBasicShapeAtIndex(std::size_t index);
};
