/*
 * Holds the GPU side of the ribbon brushes: a locked table of brush settings by guid for each
 * factory, and a set of seven shader programs for each target. Initializing the settings group for
 * a target loads the programs. To draw, a variant's setUp works out how u along the stroke of
 * length L maps to the brush image, then setUpCommon stores the view and sets antialiasing, noise
 * and textures. setCurrentMatrix multiplies by that stored view, so it must come after setUp.
 */
#include "engine/operators/brushes/BrushesPrograms.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/textures/MipMapTextureProvider.h"

#include <algorithm>
#include <cstring>

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

namespace {

constexpr char kMarker[] = "R\"ENDSHADER";
// Leaves out the terminating zero, which sizeof counts.
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
// Length in u over which neighbouring pieces of the brush image blend. The repeat law, the weight
// ramp and the ended uniforms must agree on it, so they share this constant.
constexpr float kCapBlend = 0.05f;

// Shader sources carry the opening of a C++ raw string literal, which GLSL can't parse.
// Overwriting its first two characters turns R"ENDSHADER into //ENDSHADER, so the rest of that
// line becomes a comment and the source keeps its length. Only the first occurrence is changed.
bool commentOutMarker(std::string& source)
{
    const std::size_t at = source.find(kMarker, 0, kMarkerLength);
    if (at == std::string::npos) {
        return false;
    }
    source[at] = '/';
    source[at + 1] = '/';
    return true;
}

} // namespace

// --- settings

const GPUTarget::Key& settingsKey()
{
    static const GPUTarget::Key key("brushes.settings");
    return key;
}

// One channel is read as luminance; any other count is taken to be four-byte BGRA.
MemoryTextureProvider BrushesTextureProvider::textureProviderFor(const BrushEngine::Image& image)
{
    return image.channels == 1 ? MemoryTextureProvider::LUMINANCE8("", image.width, image.height, image.pixels.get())
                               : MemoryTextureProvider::BGRA8("", image.width, image.height, image.pixels.get());
}

// Destroys the textures explicitly, because a caller may still share a record after the table lets
// go of it. Such a record stays valid as an object, but its texture has been destroyed.
void AllBrushesSettings::destroy()
{
    const Lock held = lock();
    for (auto& [guid, record] : records_) {
        if (record->mainTexture) {
            record->mainTexture->destroy();
        }
    }
    records_.clear();
}

bool AllBrushesSettings::initialize(GPUTarget& target)
{
    return AllBrushesPrograms::load(target);
}

bool AllBrushesSettings::define(GPUTargetFactory& factory)
{
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new AllBrushesSettings);
    return factory.defineResourceGroup(settingsKey(), group);
}

// The reference form of dynamic_cast throws std::bad_cast if the group under this key is of
// another type, so define must have put it there first.
AllBrushesSettings& AllBrushesSettings::instance(GPUTargetFactory& factory)
{
    return dynamic_cast<AllBrushesSettings&>(factory.getResourceGroup(settingsKey()));
}

std::shared_ptr<BrushesSettings> AllBrushesSettings::newBrushesSettings(const std::string& guid)
{
    const Lock held = lock();
    auto record = std::make_shared<BrushesSettings>();
    // operator[] inserts a null slot for a new guid, hence the null test below. For a known guid
    // the old texture is destroyed even if someone still holds the old record.
    std::shared_ptr<BrushesSettings>& slot = records_[guid];
    if (slot && slot->mainTexture) {
        slot->mainTexture->destroy();
    }
    slot = record;
    return record;
}

std::shared_ptr<BrushesSettings> AllBrushesSettings::brushesSettings(const std::string& guid) const
{
    const Lock held = lock();
    const auto found = records_.find(guid);
    // Null for an unknown guid. The shared_ptr is copied under the lock, so the record outlives a
    // later replacement in the table.
    return found == records_.end() ? nullptr : found->second;
}

std::size_t AllBrushesSettings::size() const
{
    const Lock held = lock();
    return records_.size();
}

// --- common program

void BrushesProgram::destroy()
{
    gpu::Texture::destroy(white_);
    gpu::Texture::destroy(noise_);
    gpu::Program::destroy();
}

bool BrushesProgram::use()
{
    if (!gpu::Program::use()) {
        return false;
    }
    renderContext()->enableBlending();
    // Blending for premultiplied alpha: the source colour is added as it is, so the fragment
    // shaders must already have multiplied it by alpha.
    renderContext()->setBlendMode(RenderContext::BlendType::One, RenderContext::BlendType::OneMinusSrcAlpha);
    return true;
}

// Both sources must contain the marker; if the vertex source lacks it, the fragment source is left
// untouched.
bool BrushesProgram::preprocess(std::string& vertex, std::string& fragment)
{
    if (!commentOutMarker(vertex)) {
        return false;
    }
    return commentOutMarker(fragment);
}

void BrushesProgram::bindAttributes()
{
    // Each row gives name, type, location and byte offset. The offsets pack into 32 bytes (8 + 8 +
    // 4 + 4 + 4 + 4), and the vertices fed to these programs must have this layout. The count
    // passed below has to follow the table.
    static const ProgramBridge::AttributeDesc attributes[] = {
        {"a_pos", ProgramBridge::Type::Vec2, 0, 0},        {"a_uv", ProgramBridge::Type::Vec2, 1, 8},
        {"a_mul", ProgramBridge::Type::UByte4, 2, 16},     {"a_add", ProgramBridge::Type::UByte4, 3, 20},
        {"a_distance", ProgramBridge::Type::Float, 4, 24}, {"a_width", ProgramBridge::Type::Float, 5, 28},
    };
    bridge()->declareAttributes(attributes, 6);
}

void BrushesProgram::getUniforms()
{
    // One list serves all variants, though not every variant sets every entry: weightramp is set
    // for the repeat law only and binarize by the two vector programs only. The counts below must
    // match the tables.
    static const ProgramBridge::UniformDesc vertex[] = {
        {"modelViewMatrix", ProgramBridge::Type::Mat4}, {"uvscales", ProgramBridge::Type::Vec4},
        {"uvoffsets", ProgramBridge::Type::Vec4},       {"uvscales2", ProgramBridge::Type::Vec4},
        {"uvoffsets2", ProgramBridge::Type::Vec4},      {"screenscaleoffset", ProgramBridge::Type::Vec4},
    };
    static const ProgramBridge::UniformDesc fragment[] = {
        {"mono", ProgramBridge::Type::Float},        {"aascale", ProgramBridge::Type::Float},
        {"noiseamount", ProgramBridge::Type::Float}, {"ustartend", ProgramBridge::Type::Vec4},
        {"weightramp", ProgramBridge::Type::Vec3},   {"binarize", ProgramBridge::Type::Float},
        {"rgb2luma", ProgramBridge::Type::Vec3},
    };
    bridge()->declareVSUniforms(vertex, 6);
    bridge()->declareFSUniforms(fragment, 7);
    bridge()->declareTexture("t_tex", 0);
    bridge()->declareTexture("t_noisetex", 1);
}

bool BrushesProgram::loadFiles(RenderContext& context, const char* vertex, const char* fragment)
{
    return gpu::Program::load(context, vertex, fragment, *this);
}

// The parameters are percentages of the brush image: the defaults 25 and 75 give s = 0.25 and e =
// 0.75, leaving a start cap of s and an end cap of 1 - e.
void BrushesProgram::startEnd(const BrushesSettings& settings, float& s, float& e)
{
    s = settings.parameters.ReadFloat("ustart", 25) / 100;
    e = settings.parameters.ReadFloat("uend", 75) / 100;
}

void BrushesProgram::setCurrentMatrix(const geom::Affinity<float>& m)
{
    bridge()->setUniformMat4f("modelViewMatrix", viewMatrix_ * m);
}

void BrushesProgram::setUV(const float scales[4], const float offsets[4])
{
    bridge()->setUniform4f("uvscales", scales[0], scales[1], scales[2], scales[3]);
    bridge()->setUniform4f("uvoffsets", offsets[0], offsets[1], offsets[2], offsets[3]);
}

void BrushesProgram::setEndedStartEnd(float s, float e, float c, float L, float V)
{
    // With s = 0.25, e = 0.75, c = 0.05 and L = 10 this is (0.25, 0.75, 0.5, 0.9).
    bridge()->setUniform4f("ustartend", s, e, e - s, 2 * ((e - s) - c));
    bridge()->setUniform4f("uvscales2", 1 / c, -1 / c, 1, V);
    // For the same numbers the offsets are (-9.7, -0.3, -10, 0) beside scales of 20 and -20. Added
    // to u before scaling, they give one ramp rising from 0 to 1 over u 9.7 to 9.75, where the end
    // cap begins, and one falling from 1 to 0 over 0.25 to 0.3, just past the start cap.
    bridge()->setUniform4f("uvoffsets2", c - (L - (1 - e)), -c - s, -L, 0);
}

void BrushesProgram::setWeightRamp(float w)
{
    // w must not be zero; 0.05 gives (1.9, 10, 0.05).
    bridge()->setUniform3f("weightramp", 2 - 2 * w, 0.5f / w, w);
}

void BrushesProgram::setUpCommon(const BrushesSettings& settings, const geom::Affinity<float>& view)
{
    const BrushEngine::Parameters& p = settings.parameters;
    RenderContext& context = *renderContext();
    // Kept for setCurrentMatrix, which is called without a view of its own.
    viewMatrix_ = view;
    bridge()->setUniform1f("aascale", 2 / p.ReadFloat("antialiase", 1));
    const BrushEngine::Value* mono = p.Find("monochrome");
    // Only a boolean true switches this on; a missing value or one of another kind counts as off.
    bridge()->setUniform1f("mono", mono && mono->kind() == BrushEngine::Value::kBoolean && mono->boolean() ? 1 : 0);
    // The Rec. 601 luma weights, which add up to 1.
    bridge()->setUniform3f("rgb2luma", 0.299f, 0.587f, 0.114f);
    // A percentage clamped to the range 0 to 1, so the default 25 gives 0.25 and anything at or
    // below zero takes the branch without noise.
    const float n = std::clamp(p.ReadFloat("noise", 25) / 100, 0.0f, 1.0f);
    if (n > 0) {
        // Built on first use and kept until destroy. If creation fails, noise_ stays null and the
        // next set-up tries again.
        if (!noise_) {
            BrushEngine::ImageRef image = BrushEngine::Image::MakeNoise(256, false, 0);
            if (!context.hasFeature(RenderContext::Feature::LuminanceTextures)) {
                // Has to come before the provider is made, since textureProviderFor picks the
                // format from the channel count.
                image->ConvertLuminance8toRGBA32();
            }
            const MemoryTextureProvider source = BrushesTextureProvider::textureProviderFor(*image);
            const MipMapTextureProvider provider(source);
            noise_ = context.createTexture(provider);
            if (noise_) {
                noise_->setWrap(false);
                noise_->disableFiltering();
            }
        }
        // Falls back to the size asked of MakeNoise when there is no texture, which keeps the
        // divisors below from being zero on that account.
        const float N = noise_ ? float(noise_->width()) : 256;
        const float a = view.a, d = view.d;
        // Only the view's a and d are used, so both must be nonzero. A view that maps 1024 units
        // onto a clip range 2 wide has a = 2/1024, and with N = 256 the x scale is 1024 / 256 = 4.
        bridge()->setUniform4f("screenscaleoffset", 2 / (a * N), -2 / (d * N), 2 / (a * N), 2 / (d * N));
        bridge()->setUniform1f("noiseamount", n);
        bridge()->setTexture("t_noisetex", noise_.get());
    } else {
        // One opaque white pixel, also made on first use, takes the noise sampler here, so
        // t_noisetex is set in both branches.
        if (!white_) {
            static const unsigned char pixel[4] = {255, 255, 255, 255};
            const MemoryTextureProvider source = MemoryTextureProvider::BGRA8("", 1, 1, pixel);
            const MipMapTextureProvider provider(source);
            white_ = context.createTexture(provider);
        }
        bridge()->setTexture("t_noisetex", white_.get());
    }
    if (settings.mainTexture) {
        settings.mainTexture->setWrapS(false);
        settings.mainTexture->setClampT();
        bridge()->setTexture("t_tex", settings.mainTexture.get());
    } else {
        bridge()->setNullTexture("t_tex");
    }
}

// --- variants

#define PELLOC_BRUSHES_FILES(Name, vertex, fragment)                                                                   \
    bool Name::load(RenderContext& context)                                                                            \
    {                                                                                                                  \
        return loadFiles(context, "pelloc.bundle/" vertex, "pelloc.bundle/" fragment);                                 \
    }

// The variants load alike and differ in their pair of files; what sets their u mapping apart is in
// their setUp methods.
PELLOC_BRUSHES_FILES(BrushesProgramUnweighted, "brushes_stroke.vsh", "brushes_unweighted.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramEndedShort, "brushes_stroke.vsh", "brushes_endedshort.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramEndedRepeat, "brushes_ended.vsh", "brushes_endedrepeat.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramEndedStretch, "brushes_ended.vsh", "brushes_endedstretch.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramEndedMirror, "brushes_ended.vsh", "brushes_endedmirror.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramVectorStretch, "brushes_ended.vsh", "brushes_vectorstretch.fsh")
PELLOC_BRUSHES_FILES(BrushesProgramVectorShort, "brushes_ended.vsh", "brushes_vectorshort.fsh")

#undef PELLOC_BRUSHES_FILES

void BrushesProgramUnweighted::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                     BrushEngine::StrokeMode, BrushEngine::WrapMode, float)
{
    // u passes through unchanged and v is scaled by heightFraction; stroke length and modes play
    // no part.
    const float scales[4] = {1, 1, 1, r.heightFraction}, offsets[4] = {0, 0, 0, 0};
    setUV(scales, offsets);
    setUpCommon(r, view);
}

namespace {

void shortUV(float s, float e, float L, float V, float scales[4], float offsets[4])
{
    const float sc[4] = {1, 1 / (kCapBlend * L), 1, V}, of[4] = {-L, 0, -0.475f * (s + e) * L, 0};
    std::copy(sc, sc + 4, scales);
    std::copy(of, of + 4, offsets);
}

void stretchUV(float s, float e, float L, float V, float scales[4], float offsets[4])
{
    const float q = (e - s) / (L - (1 - e) - s);
    const float sc[4] = {q, 1, 1, V}, of[4] = {s / q - s, 0, 0, 0};
    std::copy(sc, sc + 4, scales);
    std::copy(of, of + 4, offsets);
}

void repeatUV(float s, float e, float, float V, float scales[4], float offsets[4])
{
    // The third offset exceeds the first by e - s - kCapBlend, which times k is 0.5: the two
    // copies of the image run half a period apart, so one can cover the other's seam. The middle
    // must be longer than the blend; the defaults give k = 1 / 0.9.
    const float k = 1 / (2 * (e - s - kCapBlend));
    const float sc[4] = {k, k, 1, V}, of[4] = {-s, 0, e - 2 * s - kCapBlend, 0};
    std::copy(sc, sc + 4, scales);
    std::copy(of, of + 4, offsets);
}

void mirrorUV(float s, float e, float, float V, float scales[4], float offsets[4])
{
    // One period is twice the middle's length, there and back. With the default s and e the scale
    // is 1 and the offset -0.25.
    const float sc[4] = {1 / (2 * (e - s)), 1, 1, V}, of[4] = {-s, 0, 0, 0};
    std::copy(sc, sc + 4, scales);
    std::copy(of, of + 4, offsets);
}

} // namespace

void BrushesProgram::setUpAlong(const BrushesSettings& r, const geom::Affinity<float>& view, float L, UVLaw law,
                                Ends ends)
{
    float s, e, scales[4], offsets[4];
    startEnd(r, s, e);
    if (law == UVLaw::Repeat) {
        setWeightRamp(kCapBlend);
    }
    if (ends == Ends::Blended) {
        setEndedStartEnd(s, e, kCapBlend, L, r.heightFraction);
    }
    using Law = void (*)(float, float, float, float, float[4], float[4]);
    // Indexed by the value of UVLaw, so the order here must match the enumerators. The shared
    // signature is why repeatUV and mirrorUV take a length they ignore.
    const Law laws[] = {shortUV, stretchUV, repeatUV, mirrorUV};
    laws[int(law)](s, e, L, r.heightFraction, scales, offsets);
    setUV(scales, offsets);
    setUpCommon(r, view);
}

void BrushesProgramEndedShort::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                     BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    setUpAlong(r, view, L, UVLaw::Short, Ends::Blended);
}

void BrushesProgramEndedRepeat::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                      BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    setUpAlong(r, view, L, UVLaw::Repeat, Ends::Blended);
}

void BrushesProgramEndedMirror::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                      BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    setUpAlong(r, view, L, UVLaw::Mirror, Ends::Blended);
}

void BrushesProgramEndedStretch::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                       BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    setUpAlong(r, view, L, UVLaw::Stretch, Ends::Blended);
}

void BrushesProgramVectorStretch::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                        BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    setUpAlong(r, view, L, UVLaw::Stretch, Ends::Blended);
    // Set after the common part; the programs that are not vector variants leave this uniform
    // alone.
    bridge()->setUniform1f("binarize", 0.5f);
}

void BrushesProgramVectorShort::setUp(const BrushesSettings& r, const geom::Affinity<float>& view,
                                      BrushEngine::StrokeMode, BrushEngine::WrapMode, float L)
{
    // Open ends skip setEndedStartEnd, so only the main scales and offsets are written.
    setUpAlong(r, view, L, UVLaw::Short, Ends::Open);
    bridge()->setUniform1f("binarize", 0.5f);
}

// --- the set

const GPUTarget::Key& AllBrushesPrograms::key()
{
    static const GPUTarget::Key key("brushes.programs");
    return key;
}

// Hands over a way to make the set, not a set, so the target decides when to build one.
bool AllBrushesPrograms::load(GPUTarget& target)
{
    return target.loadProgramResource(key(), [] { return std::make_unique<AllBrushesPrograms>(); });
}

bool AllBrushesPrograms::load(gpu::RenderContext& context)
{
    bool ok = true;
    // The casts give the pointers one type, which the braced list needs. A new variant must be
    // added both here and in destroy.
    for (BrushesProgram* program :
         {static_cast<BrushesProgram*>(&endedMirror), static_cast<BrushesProgram*>(&endedRepeat),
          static_cast<BrushesProgram*>(&endedStretch), static_cast<BrushesProgram*>(&endedShort),
          static_cast<BrushesProgram*>(&unweighted), static_cast<BrushesProgram*>(&vectorShort),
          static_cast<BrushesProgram*>(&vectorStretch)}) {
        // load stands before ok so that && can't skip it: after one failure the remaining programs
        // are still loaded, and the result is false.
        ok = program->load(context) && ok;
    }
    return ok;
}

AllBrushesPrograms& AllBrushesPrograms::instance(GPUTarget& target)
{
    // Throws std::bad_cast if the resource under this key is not this set; load(target) is what
    // registers it.
    return dynamic_cast<AllBrushesPrograms&>(target.getResource(key()));
}

void AllBrushesPrograms::destroy()
{
    unweighted.destroy();
    endedShort.destroy();
    endedRepeat.destroy();
    endedStretch.destroy();
    endedMirror.destroy();
    vectorStretch.destroy();
    vectorShort.destroy();
}

} // namespace renderer
