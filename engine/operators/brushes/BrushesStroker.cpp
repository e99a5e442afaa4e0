/*
 * Meshes ribbon strokes on the CPU and draws them with the program that suits their mode, wrap and
 * length. A draw first makes sure the brush has a record in the target's factory, which on first
 * use means asking the resolver for parameters and uploading the texture. It then locks the
 * settings group, writes the stroke's colour, width and opacity into the shared record,
 * triangulates the curve and issues the draw calls. The lock lasts through the whole draw because
 * the record's parameters and stroker are reused from stroke to stroke.
 */
#include "engine/operators/brushes/BrushesStroker.h"

#include "engine/base/Fault.h"
#include "engine/brushengine/Input.h"
#include "engine/brushengine/Stroker.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/textures/MipMapTextureProvider.h"
#include "engine/renderer/textured/TexturedContextState.h"
#include "engine/shapes/Curve.h"
#include "engine/shapes/PaintLayer.h"

#include <cmath>
#include <mutex>

namespace renderer {

using BrushEngine::Vec2f;
using gpu::RenderContext;

// Read and replaced only under resolverMutex(), by brushResolver() and setBrushResolver().
std::shared_ptr<BrushesStroker::BrushResolver> BrushesStroker::_brushResolver;

namespace {

// setBrushResolver may run while another thread configures.
std::mutex& resolverMutex()
{
    // Being local to the function, the mutex is built on first use and does not depend on the
    // order in which other statics are initialised.
    static std::mutex mutex;
    return mutex;
}

// Gives 512 for 300, 256 for 256 and 1 for 0. The second condition stops at the top bit, since one
// more doubling would wrap to 0 and the loop would never end.
unsigned powerOfTwoAtLeast(unsigned n)
{
    unsigned p = 1;
    while (p < n && p < 0x80000000u) {
        p *= 2;
    }
    return p;
}

// Builds the record once per GUID and factory; later calls return early, so changed brush
// parameters are not picked up for a GUID that has a record. The resolver runs with the group
// locked, so it must not wait for a thread that needs that lock.
void configureIn(GPUTargetFactory& factory, const shapes::BrushesShading& shading)
{
    const std::string& guid = shading.guid();
    AllBrushesSettings& group = AllBrushesSettings::instance(factory);
    // Held until the record is complete, so that no thread sees a half-made record.
    const AllBrushesSettings::Lock held = group.lock();
    if (group.brushesSettings(guid)) {
        return;
    }
    const std::shared_ptr<BrushesStroker::BrushResolver> resolver = BrushesStroker::brushResolver();
    base::require(bool(resolver), "BrushesStroker::configure cannot obtain brush parameters");
    GPUTarget& target = factory.localTarget();
    RenderContext& context = *target.renderContext();
    context.makeCurrent();
    BrushEngine::Parameters parameters;
    // The resolver fills a separate map before the record is created. If it throws, no record is
    // left behind and the next call tries again.
    resolver->parametersForBrush(parameters, shading);

    const std::shared_ptr<BrushesSettings> record = group.newBrushesSettings(guid);
    BrushEngine::Parameters& p = record->parameters;
    p.CopyFrom(parameters);
    // draw() overwrites width and opacity in this same map, so the brush's own values are kept
    // under separate names for strokes that fall back to them.
    p["originalWidth"].SetNumber(p.ReadFloat("width", 1));
    p["originalOpacity"].SetNumber(p.ReadFloat("opacity", 100));
    const BrushEngine::ImageRef image = p.ReadImage("maintexture", BrushEngine::ColorRGBA8{255, 255, 255, 255});
    record->mainTexture = BrushesStroker::UploadTextureAndResampleIfNeeded(context, image, record->heightFraction);
    if (record->mainTexture) {
        if (p.ReadIsString("mode", "splat")) {
            // A splat texture is clamped both ways. A ribbon's texture runs on along the stroke,
            // so S wraps, mirrored or not, while T across the ribbon stays clamped.
            record->mainTexture->setClamp();
        } else {
            record->mainTexture->setWrapS(p.ReadFlag("mirror", true));
            record->mainTexture->setClampT();
        }
    }
    record->stroker.Setup(p);
    context.finish();
}

} // namespace

std::shared_ptr<BrushesStroker::BrushResolver> BrushesStroker::brushResolver()
{
    const std::lock_guard<std::mutex> guard(resolverMutex());
    return _brushResolver;
}

void BrushesStroker::setBrushResolver(const std::shared_ptr<BrushResolver>& resolver)
{
    // The local starts as the new resolver and holds the previous one after the swap. It is
    // destroyed when the function returns, so a resolver whose destructor calls brushResolver()
    // does not deadlock on the non-recursive mutex.
    std::shared_ptr<BrushResolver> old = resolver;
    {
        // The old resolver is released outside the lock.
        const std::lock_guard<std::mutex> guard(resolverMutex());
        _brushResolver.swap(old);
    }
}

void BrushesStroker::configure(const shapes::BrushesShading& shading)
{
    configureIn(GPUTargetFactory::instance(), shading);
}

void BrushesStroker::configure(GPUTargetFactory& factory, const shapes::BrushesShading& shading)
{
    configureIn(factory, shading);
}

// Brings both sides to powers of two and reports how much of the height holds the image. An empty
// image gives null and leaves heightFraction untouched.
std::shared_ptr<gpu::Texture> BrushesStroker::UploadTextureAndResampleIfNeeded(RenderContext& context,
                                                                               BrushEngine::ImageRef image,
                                                                               float& heightFraction)
{
    if (image.empty()) {
        return nullptr;
    }
    const unsigned W = image->width, H = image->height;
    const unsigned PW = powerOfTwoAtLeast(W), PH = powerOfTwoAtLeast(H);
    // A width that is no power of two resamples both sides: 300x100 becomes 512x128 with fraction
    // 1. If only the height is off, the rows are kept and padded: 256x100 becomes 256x128 with
    // fraction 0.78125. Padding the width instead would put a blank gap into each repeat along the
    // stroke.
    if (PW != W) {
        image = image->ResampleBilinear(PW, PH);
        heightFraction = 1;
    } else if (PH == H) {
        heightFraction = 1;
    } else {
        image = image->PadYClear(PH);
        heightFraction = float(H) / float(PH);
    }
    if (!context.hasFeature(RenderContext::Feature::LuminanceTextures) && image->channels == 1) {
        // The conversion changes the image in place, and this may still be the caller's image, so
        // it works on a copy.
        image = image->CloneDeep();
        image->ConvertLuminance8toRGBA32();
    }
    const MemoryTextureProvider source = BrushesTextureProvider::textureProviderFor(*image);
    const MipMapTextureProvider provider(source);
    std::shared_ptr<gpu::Texture> texture = context.createTexture(provider);
    if (texture) {
        texture->setWrap(false);
    }
    return texture;
}

BrushesProgram& BrushesStroker::programFor(AllBrushesPrograms& programs, BrushEngine::StrokeMode mode,
                                           BrushEngine::WrapMode wrap, float L)
{
    const bool longRibbon = !(L <= 1); // NaN counts as long
    if (mode == BrushEngine::kStrokeModeSplat) {
        return programs.unweighted;
    }
    if (mode == BrushEngine::kStrokeModeVector) {
        return longRibbon ? static_cast<BrushesProgram&>(programs.vectorStretch) : programs.vectorShort;
    }
    if (!longRibbon) {
        return programs.endedShort;
    }
    if (wrap == BrushEngine::kWrapModeMirror) {
        return programs.endedMirror;
    }
    if (wrap == BrushEngine::kWrapModeStretch) {
        return programs.endedStretch;
    }
    return programs.endedRepeat;
}

// Red sits in the lowest byte and alpha is fixed at 255; color[3] is not read. Channels are
// truncated, not rounded: (1, 0.5, 0) gives 255, 127 and 0, packed as 0xFF007FFF. Ink is drawn as
// opaque black.
std::uint32_t BrushesStroker::packedColor(const geom::Vector<4, float>& color, bool ink)
{
    if (ink) {
        return 0xFF000000u;
    }
    const auto R = std::uint32_t(std::int64_t(color[0] * 255));
    const auto G = std::uint32_t(std::int64_t(color[1] * 255));
    const auto B = std::uint32_t(std::int64_t(color[2] * 255));
    return 0xFF000000u + (B & 0xFF) * 65536u + G * 256u + R;
}

// Lives for a single draw and refers to the caller's state, which must outlive it.
class BrushesStroker::Instance {
public:
    explicit Instance(TexturedContextState& state) : state_(state) {}

    void draw(const shapes::Curve& curve, const shapes::CurveData& data, const shapes::StrokeLayer& layer,
              const CompositingParameters& parameters)
    {
        const auto& shading = *static_cast<const shapes::BrushesShading*>(layer.shading().value());
        GPUTarget& target = state_.target();
        GPUTargetFactory& factory = target.factory();
        BrushesStroker::configure(factory, shading);
        AllBrushesSettings& group = AllBrushesSettings::instance(factory);
        // Other threads set strokes up and draw with the same record; it stays ours until the mesh is drawn.
        const AllBrushesSettings::Lock held = group.lock();
        const std::shared_ptr<BrushesSettings> record = group.brushesSettings(shading.guid());
        if (!record) {
            return;
        }
        BrushEngine::Parameters& p = record->parameters;
        // These values stay in the record after the draw, so each draw sets all five again rather
        // than inheriting those of the stroke before. A flow of 0.4 becomes opacity 40; a flow of
        // 0 or less takes the brush's original opacity.
        p["color"].SetNumber(double(packedColor(layer.color(), parameters.ink)));
        p["vflip"].SetBoolean(false);
        p["widthscale"].SetNumber(0.5);
        p["width"].SetNumber(shading.maxWidth() != 0 ? layer.width() : p.ReadFloat("originalWidth", 1));
        p["opacity"].SetNumber(shading.flow() > 0 ? shading.flow() * 100 : p.ReadFloat("originalOpacity", 100));

        std::vector<Vec2f> points, controls;
        std::vector<float> speeds, pressures;
        std::vector<Vec2f> spares;
        std::vector<BrushEngine::ColorRGBA8> colors;
        std::vector<float> widthOffsets;
        // The first component, the nominal width, is not used here: the ribbon's width comes from
        // the "width" parameter.
        for (const auto& value : data.values) {
            speeds.push_back(value[1]);
            pressures.push_back(value[2]);
        }
        const std::size_t N = curve.points.size();
        auto at = [&](std::size_t i) { return Vec2f{curve.points[i][0], curve.points[i][1]}; };
        if (curve.degree == 1) {
            for (std::size_t i = 0; i < N; ++i) {
                points.push_back(at(i));
            }
        } else if (N > 0) {
            // Cubic points are laid out as knot, control, control, knot and so on. Seven points
            // give knots 0, 3 and 6 and controls 1, 2, 4 and 5; the last knot is added after the
            // loop, which also covers a single point.
            for (std::size_t i = 0; i + 2 < N; i += 3) {
                points.push_back(at(i));
                controls.push_back(at(i + 1));
                controls.push_back(at(i + 2));
            }
            points.push_back(at(N - 1));
            std::vector<Vec2f> flatPoints, flatSpares;
            std::vector<float> flatSpeeds, flatPressures, flatOffsets;
            std::vector<BrushEngine::ColorRGBA8> flatColors;
            BrushEngine::Input::FromCubicSpline(2.0f, points, controls, speeds, pressures, spares, colors, widthOffsets,
                                                flatPoints, flatSpeeds, flatPressures, flatSpares, flatColors,
                                                flatOffsets);
            // The flattened lists replace the knots together, so that speeds and pressures still
            // match the points one for one.
            points.swap(flatPoints);
            speeds.swap(flatSpeeds);
            pressures.swap(flatPressures);
            spares.swap(flatSpares);
            colors.swap(flatColors);
            widthOffsets.swap(flatOffsets);
        }
        // Runs again after the parameters above have changed, so that the stroker is set up with
        // this stroke's values and not those of the last.
        record->stroker.Setup(p);
        BrushEngine::SplitMesh mesh;
        record->stroker.Triangulate(points, speeds, pressures, spares, colors, widthOffsets, mesh);
        // Fewer than three indices make no triangle; leaving here means that no program or culling
        // state has been touched.
        if (mesh.TotalIndices() < 3) {
            return;
        }

        AllBrushesPrograms& programs = AllBrushesPrograms::instance(target);
        const BrushEngine::StrokeMode mode = p.ReadStrokeMode("mode", BrushEngine::kStrokeModeEnded);
        const BrushEngine::WrapMode wrap = p.ReadWrapMode("wrapmode", BrushEngine::kWrapModeRepeat);
        const float L = mesh.ribbonLength;
        BrushesProgram* program = &programFor(programs, mode, wrap, L);
        target.useProgram(*program);
        program->setUp(*record, state_.viewMatrix(), mode, wrap, L);
        program->setCurrentMatrix(state_.currentMatrix());

        RenderContext& context = *target.renderContext();
        using O = RenderContext::TriangleOrientation;
        context.enableCulling();
        // A view that mirrors the stroke reverses the winding of its triangles, so the front face
        // is switched with it; otherwise culling would drop the visible side.
        context.setFrontFace(state_.orientationPreserved() ? O::Clockwise : O::CounterClockwise);
        // The mesh may be split into several parts, and each index array belongs to the vertex
        // array at the same position.
        for (std::size_t i = 0; i < mesh.vertexArrays.size() && i < mesh.indexArrays.size(); ++i) {
            const auto& vertices = *mesh.vertexArrays[i];
            const auto& indices = *mesh.indexArrays[i];
            if (indices.empty()) {
                continue;
            }
            program->bridge()->setAttributes(vertices.data(), vertices.size() * sizeof(BrushEngine::Vertex),
                                             sizeof(BrushEngine::Vertex));
            context.drawIndexed(RenderContext::PrimitiveType::Triangles, unsigned(indices.size()), indices.data());
        }
        // Culling and front face are set to fixed values here, not to what they were before the
        // draw.
        context.disableCulling();
        context.setFrontFace(O::CounterClockwise);
    }

private:
    TexturedContextState& state_;
};

geom::Box<float> BrushesStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                      const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                      geom::Box<float>& bounds, bool, const CompositingParameters& parameters) const
{
    // The bounds go back to the caller as they came in; they are not adjusted to the mesh.
    Instance(state).draw(curve, data, layer, parameters);
    return bounds;
}

void BrushesStroker::defineIn(GPUTargetFactory& factory)
{
    AllBrushesSettings::define(factory);
}

} // namespace renderer
