/*
 * Builds brush presets, asset definitions and PNG files as plain text and bytes, and puts them in
 * a scratch folder for store tests to load. The small helpers chr, unit and num make the typed
 * JSON values that preset joins into a whole; writeFile and noisyPNG supply what goes on disk.
 * Text is joined without escaping, so arguments must already be valid inside a JSON string.
 */
#pragma once

#include "PngTestSupport.h"

#include "platform/foundation/testing/Command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

// Brush folders written by hand, byte for byte, so the store's readers are checked against files it did
// not write itself.
namespace storetest {

namespace fs = std::filesystem;

inline std::string chr(const std::string& v)
{
    return R"({"type": "char", "value": ")" + v + "\"}";
}

// The stream's default format keeps six significant digits: 40 is written as 40, but 1234567 would
// become 1.23457e+06.
inline std::string unit(const char* u, double v)
{
    std::ostringstream s;
    s << R"({"type": "unit", "unit": ")" << u << R"(", "value": )" << v << "}";
    return s.str();
}

// The value is always written as a number, so a bool type comes out with 1 or 0, not true or
// false.
inline std::string num(const char* type, double v)
{
    std::ostringstream s;
    s << R"({"type": ")" << type << R"(", "value": )" << v << "}";
    return s.str();
}

// A preset of `cls` whose tip members are `tip` (JSON members text) and top-level extras `extra`.
inline std::string preset(const std::string& cls, const std::string& guid, const std::string& memberOf,
                          const std::string& texture, const std::string& thumbnail, const std::string& toolTip,
                          const std::string& tip = "", const std::string& extra = "")
{
    // Pass tip and extra without a trailing comma: one is added only when the text is not empty,
    // and another member always follows.
    return R"({"class": "brushPreset", "name": )" + chr("N") + R"(, "brush": {"class": ")" + cls + "\", " + tip +
           (tip.empty() ? "" : ", ") + R"("sampledData": )" + chr(texture) + "}, " + extra +
           (extra.empty() ? "" : ", ") + R"("GUID": )" + chr(guid) + R"(, "targetApplication": )" + chr("app") +
           R"(, "memberOf": )" + chr(memberOf) + R"(, "thumbnailData": )" + chr(thumbnail) + R"(, "toolTipData": )" +
           chr(toolTip) + "}";
}

inline std::string assetJSON(const std::string& guid, int xmin, int ymin, int xmax, int ymax, const std::string& mode,
                             int channels)
{
    std::ostringstream s;
    s << R"({"GUID": ")" << guid << R"(", "Bounds": {"xmin": )" << xmin << R"(, "ymin": )" << ymin << R"(, "xmax": )"
      << xmax << R"(, "ymax": )" << ymax << R"(}, "ColorMode": ")" << mode << R"(", "Channels": )" << channels
      << R"(, "StoredChannels": 56, "ChannelDepth": 8})";
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it. A failed write goes unreported.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void writeFile(const fs::path& path, const pngtest::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PNG of noisy pixels, RGBA or grey, and the rows libpng wrote.
inline pngtest::Bytes noisyPNG(std::uint32_t w, std::uint32_t h, bool rgba, std::uint32_t seed,
                               std::vector<pngtest::Bytes>* rows = nullptr)
{
    pngtest::Spec s;
    // In PNG, colour type 6 is RGBA and 0 is greyscale.
    s.width = w, s.height = h, s.colorType = rgba ? 6 : 0, s.seed = seed;
    std::vector<pngtest::Bytes> made = pngtest::makeRows(s);
    if (rows)
        *rows = made;
    return pngtest::write(s, made);
}

inline fs::path scratch(const std::string& name)
{
    // The process id keeps parallel test runs apart. Within one process, the same name wipes and
    // reuses the folder, so two users of one name must not overlap.
    fs::path dir = fs::temp_directory_path() / ("pelloc-store-" + name + "-" + std::to_string(::getpid()));
    (void)ns::testing::removeTree(dir);
    fs::create_directories(dir);
    return dir;
}

using ns::testing::run;

} // namespace storetest
