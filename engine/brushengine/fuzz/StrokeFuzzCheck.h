#pragma once

#include "engine/brushengine/Input.h"
#include "engine/brushengine/Parameters.h"
#include "engine/brushengine/Stroker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Shared by the fuzz target and the test suite's run over mutated inputs. A brush's settings and texture
// size come from its file and a stroke's points from the document, so both are decoded from the bytes;
// the stroke then takes the interpreter's and the stroker's whole road. A broken invariant aborts.
//
// Layout: 24 bytes of brush settings, then samples of 6 bytes (x, y as signed 16-bit 128ths of a unit,
// pressure, milliseconds since the previous sample modulo 64). Strokes stay within what a pen gives, so
// that every run is quick.
namespace BrushEngine::fuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline Parameters decodeBrush(const std::uint8_t* b, ImageRef& texture)
{
    static const char* const modes[] = {"splat", "ended", "vector", "ribbon", "dots"};
    Parameters p;
    p["mode"] = modes[b[0] % 5];
    p["version"].SetNumber(b[1] % 4);
    p["split"] = b[2] & 1 ? "hard" : "none";
    p["vflip"].SetBoolean(b[2] & 2);
    p["rotate"].SetBoolean(b[2] & 4);
    p["rotateinitial"].SetBoolean(b[2] & 8);
    p["randpositionxy"].SetBoolean(b[2] & 16);
    p["taper"].SetBoolean(b[2] & 32);
    p["fade"].SetBoolean(b[2] & 64);
    p["pspressurewidth"].SetBoolean(b[2] & 128);
    p["width"].SetNumber(1 + b[3] / 2.0);
    p["pressurewidth"].SetNumber(std::int8_t(b[4]));
    p["velocitywidth"].SetNumber(b[5]);
    p["randposition"].SetNumber(b[6]);
    p["randrotation"].SetNumber(b[7] * 2);
    p["randsize"].SetNumber(b[8] / 2.55);
    p["randopacity"].SetNumber(b[9] / 2.55);
    p["spacing"].SetNumber(1 + b[10]);
    p["sourceaspect"].SetNumber(b[11] / 32.0);
    p["widthscale"].SetNumber(b[12] / 64.0);
    p["minwidth"].SetNumber(b[13] / 2.55);
    std::uint32_t seed;
    std::memcpy(&seed, b + 14, 4);
    p["randseed"].SetNumber(seed);
    p["aipressurewidth"].SetNumber(b[23] / 2.55);
    texture->ResizeImage(b[18] % 32, b[19] % 32, b[20] & 1 ? 1 : 4);
    if (const std::size_t bytes = texture->ByteCount()) {
        std::memset(texture->pixels.get(), b[21], bytes);
    }
    p["maintexture"].SetImage(texture);
    return p;
}

inline void checkImage(const ImageRef& texture, std::uint32_t newWidth, std::uint32_t newHeight)
{
    const ImageRef resampled = texture->ResampleBilinear(newWidth, newHeight);
    const bool empty = !texture->width || !texture->height || !newWidth || !newHeight;
    require(resampled->width == (empty ? 0 : newWidth) && resampled->height == (empty ? 0 : newHeight));
    const ImageRef padded = texture->PadYClear(newHeight);
    require(padded->height == (texture->width && texture->height && texture->height < newHeight ? newHeight : 0));
    const ImageRef copy = texture->CloneDeep();
    require(copy->ByteCount() == texture->ByteCount() && copy->references == 1);
}

inline void checkMesh(const SplitMesh& mesh)
{
    require(mesh.indexArrays.size() == mesh.vertexArrays.size());
    for (std::size_t pair = 0; pair < mesh.indexArrays.size(); ++pair) {
        const auto& indices = *mesh.indexArrays[pair];
        const std::size_t vertices = mesh.vertexArrays[pair]->size();
        require(vertices <= 65536 && indices.size() % 3 == 0);
        for (std::uint16_t i : indices) {
            require(i < vertices);
        }
    }
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 24, kSample = 6, kMaxSamples = 128;
    if (size < kHeader) {
        return;
    }
    ImageRef texture;
    const Parameters brush = decodeBrush(data, texture);
    checkImage(texture, data[21] % 40, data[22] % 40);

    std::vector<Vec2f> points;
    std::vector<float> times, pressures;
    float time = 0;
    for (std::size_t at = kHeader; at + kSample <= size && points.size() < kMaxSamples; at += kSample) {
        std::int16_t x, y;
        std::memcpy(&x, data + at, 2);
        std::memcpy(&y, data + at + 2, 2);
        points.push_back({x / 128.0f, y / 128.0f});
        pressures.push_back(data[at + 4] * 2.0f);
        time += data[at + 5] % 64;
        times.push_back(time);
    }
    if (points.empty()) {
        return;
    }

    // The interpreter's road: filter, drop short segments, store as cubic pieces.
    Input input;
    input.Setup(brush);
    std::vector<Vec2f> positions, spares, controls;
    std::vector<float> speeds, filteredPressures, offsets;
    std::vector<ColorRGBA8> colors;
    input.Filter(points, times, pressures, {}, {}, {}, positions, speeds, filteredPressures, spares, colors, offsets);
    require(speeds.size() == positions.size() && filteredPressures.size() == positions.size());
    Input::RemoveShortLineSegmentsInPlace(0.5f, positions, speeds, filteredPressures, spares, colors, offsets);
    require(speeds.size() == positions.size() && filteredPressures.size() == positions.size());
    const bool cubic = Input::ToCubicSpline(1, positions, controls);
    require(cubic == (positions.size() >= 3));

    // The stroker's road: flatten, prepare and mesh.
    std::vector<Vec2f> flat, flatSpares;
    std::vector<float> flatSpeeds, flatPressures, flatOffsets;
    std::vector<ColorRGBA8> flatColors;
    if (cubic) {
        Input::FromCubicSpline(2, positions, controls, speeds, filteredPressures, {}, {}, {}, flat, flatSpeeds,
                               flatPressures, flatSpares, flatColors, flatOffsets);
        require(flatSpeeds.size() == flat.size() && flatPressures.size() == flat.size());
    } else {
        flat = positions;
        flatSpeeds = speeds;
        flatPressures = filteredPressures;
    }
    Stroker stroker;
    stroker.Setup(brush);
    SplitMesh mesh;
    stroker.Triangulate(flat, flatSpeeds, flatPressures, {}, {}, {}, mesh);
    checkMesh(mesh);

    // Raw points straight into the meshers too, coincident and folded ones included.
    SplitMesh raw;
    stroker.Triangulate(points, std::vector<float>(points.size(), 0), pressures, {}, {}, {}, raw);
    checkMesh(raw);
}

} // namespace BrushEngine::fuzz
