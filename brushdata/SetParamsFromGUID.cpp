/*
 * Translates a brush preset into the parameter set the brush engine reads. The entry point finds
 * the brush by GUID, picks the typed record from its class text, has images loaded if asked, and
 * lets one of three helpers write the settings for that kind. Colour and texture entries follow,
 * because they depend on the texture rather than on the kind. Every failure returns before the
 * first write, so a false result leaves the parameters as they were.
 */
#include "brushdata/SetParamsFromGUID.h"

#include "brushdata/Brush.h"
#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"

#include "engine/brushengine/Parameters.h"

#include <cstring>
#include <memory>

namespace brushdata {

namespace {

// Equals 0xFF000000: the top byte is 255 and the other three are 0. It exceeds the signed 32-bit
// maximum, and a double holds it exactly.
constexpr double kOpaqueBlack = 4278190080.0;

bool usable(const BrushEngine::ImageRef& image)
{
    // The empty test comes first so that the size fields are never read through an empty ref. One
    // zero dimension or a zero channel count is enough to reject the image.
    return !image.empty() && image->width != 0 && image->height != 0 && image->channels != 0;
}

void setSampled(BrushEngine::Parameters& p, const BasicSampledBrush& brush, const std::string& guid, float scale)
{
    p["mode"] = "splat";
    // Only the width is scaled; spacing and the other settings go over as stored. A diameter of 20
    // at scale 1.5 gives 30.
    p["width"].SetNumber(brush.Diameter() * scale);
    p["spacing"].SetNumber(brush.Spacing());
    p["minwidth"].SetNumber(brush.MinimumWidthPercentage(true));
    p["ustart"].SetNumber(0);
    p["uend"].SetNumber(100);
    // With tip dynamics off the control reads as 0, which clears both flags. Values without a case
    // leave the two flags as they already stand in `p`.
    switch (brush.ShapeDynamicsAngleControl(true)) {
    case 0:
        p["rotate"].SetBoolean(false);
        p["rotateinitial"].SetBoolean(false);
        break;
    case 5:
        p["rotate"].SetBoolean(false);
        p["rotateinitial"].SetBoolean(true);
        break;
    case 6:
        p["rotate"].SetBoolean(true);
        p["rotateinitial"].SetBoolean(false);
        break;
    default:
        break;
    }
    // Turns a percentage into degrees of a full turn: a jitter of 25 becomes 90, and 100 becomes
    // 360.
    p["randrotation"].SetNumber(brush.ShapeDynamicsAngleJitter(true) / 100.0f * 360.0f);
    p["randopacity"].SetNumber(brush.PaintDynamicsFlowJitter(true));
    p["randsize"].SetNumber(brush.ShapeDynamicsSizeJitter(true));
    p["randposition"].SetNumber(brush.ScatterDynamicsJitter(true));
    p["randpositionxy"].SetBoolean(brush.ScatterDynamicsBothAxes(true));
    // Only control value 2 sets this flag. A switched-off group reads as 0 and so gives false, and
    // the flow control below works the same way.
    p["pspressurewidth"].SetBoolean(brush.ShapeDynamicsSizeControl(true) == 2);
    p["pspressureopacity"].SetBoolean(brush.PaintDynamicsFlowControl(true) == 2);
    p["fade"].SetBoolean(false);
    p["taper"].SetBoolean(false);
    p["velocityopacity"].SetNumber(0);
    p["velocitywidth"].SetNumber(0);
    p["noise"].SetNumber(0);
    p["antialiase"].SetNumber(1);
    // This entry is what SetParamsFromGUID compares on a later call to see that the parameters
    // already describe this brush.
    p["guid"] = guid.c_str();
    p["targetapplication"] = brush.TargetApplication().c_str();
}

void setRibbon(BrushEngine::Parameters& p, const RibbonBrush& brush, const std::string& guid, float scale)
{
    p["mode"] = "ended";
    p["width"].SetNumber(brush.Diameter() * scale);
    p["spacing"].SetNumber(100);
    p["minwidth"].SetNumber(1);
    // A wrap mode outside 0 to 2 writes nothing, so an earlier "wrapmode" entry stays.
    switch (brush.WrapMode()) {
    case 0:
        p["wrapmode"] = "mirror";
        break;
    case 1:
        p["wrapmode"] = "repeat";
        break;
    case 2:
        p["wrapmode"] = "stretch";
        break;
    default:
        break;
    }
    p["ustart"].SetNumber(brush.LeftEdgePercentage());
    p["uend"].SetNumber(brush.RightEdgePercentage());
    p["rotate"].SetBoolean(false);
    p["rotateinitial"].SetBoolean(false);
    p["randrotation"].SetNumber(0);
    p["randsize"].SetNumber(0);
    p["randposition"].SetNumber(0);
    p["randpositionxy"].SetBoolean(false);
    p["pspressurewidth"].SetBoolean(false);
    p["pspressureopacity"].SetBoolean(false);
    p["fade"].SetBoolean(brush.Fade());
    p["taper"].SetBoolean(brush.Taper());
    // Split mode 2 is the only one that gives "hard"; all others become "none".
    p["split"] = brush.SplitMode() == 2 ? "hard" : "none";
    // The preset's flow values feed the engine's opacity entries, here and for velocity and
    // pressure below.
    p["opacity"].SetNumber(brush.Flow());
    p["velocityopacity"].SetNumber(brush.VelocityFlow());
    p["velocitywidth"].SetNumber(brush.VelocityWidth());
    p["pressurewidth"].SetNumber(brush.PressureWidth());
    p["pressureopacity"].SetNumber(brush.PressureFlow());
    p["noise"].SetNumber(brush.Noise());
    // The vignette setting travels under the engine's antialiasing key; the sampled kind writes a
    // fixed 1 there and the vector kind 0.
    p["antialiase"].SetNumber(brush.Vignette());
    p["guid"] = guid.c_str();
}

void setVector(BrushEngine::Parameters& p, const VectorBrush& brush, const std::string& guid, float scale)
{
    p["mode"] = "vector";
    p["width"].SetNumber(brush.Diameter() * scale);
    p["spacing"].SetNumber(100);
    p["minwidth"].SetNumber(1);
    p["wrapmode"] = "stretch";
    p["ustart"].SetNumber(brush.LeftEdgePercentage());
    p["uend"].SetNumber(brush.RightEdgePercentage());
    p["rotate"].SetBoolean(false);
    p["rotateinitial"].SetBoolean(false);
    p["randrotation"].SetNumber(0);
    p["randsize"].SetNumber(0);
    p["randposition"].SetNumber(0);
    p["randpositionxy"].SetBoolean(false);
    p["pspressurewidth"].SetBoolean(false);
    p["pspressureopacity"].SetBoolean(false);
    p["fade"].SetNumber(0);
    p["taper"].SetNumber(0);
    p["opacity"].SetNumber(100);
    p["velocityopacity"].SetNumber(0);
    p["velocitywidth"].SetNumber(0);
    p["pressurewidth"].SetNumber(0);
    p["pressureopacity"].SetNumber(0);
    p["noise"].SetNumber(0);
    p["antialiase"].SetNumber(0);
    p["guid"] = guid.c_str();
    // The preset's minimum width goes here, while "minwidth" above stays fixed at 1 for this kind.
    p["lnpressurewidth"].SetNumber(brush.MinimumWidthPercentage());
    p["binarize"].SetNumber(50);
}

} // namespace

bool SetParamsFromGUID(BrushEngine::Parameters& parameters, ResolverCache* cache, LocalClient* store, std::string guid,
                       float scale, BrushEngine::ImageRef image, bool loadImages)
{
    std::shared_ptr<Brush> brush = cache->GetBrushByGUID(guid);
    if (!brush)
        return false;
    // The brush is looked up before this test, so a GUID the cache doesn't know fails even if the
    // parameters carry it. On a match nothing is rewritten, and `scale` and `image` have no
    // effect.
    if (parameters.ReadIsString("guid", guid))
        return true;

    const std::string kind = brush->Class();
    std::shared_ptr<BasicSampledBrush> sampled;
    std::shared_ptr<RibbonBrush> ribbon;
    std::shared_ptr<VectorBrush> vector;
    std::shared_ptr<BrushTexture> texture;
    if (kind == "vectorBrush") {
        if (!(vector = VectorBrush::Get(cache, guid)))
            return false;
        texture = vector->GetTexture();
    } else if (kind == "ribbonBrush") {
        if (!(ribbon = RibbonBrush::Get(cache, guid)))
            return false;
        texture = ribbon->GetTexture();
    } else if (kind == "sampledBrush") {
        if (!(sampled = BasicSampledBrush::Get(cache, guid)))
            return false;
        texture = sampled->GetTexture();
    } else {
        // Brushes of other class texts count as success, with the parameters left untouched.
        return true;
    }

    const bool imageGiven = usable(image);
    if (loadImages) {
        // A texture record is required only when images are wanted; without them the settings are
        // still written. The store is asked to load only if the caller brought no usable image,
        // and a null store skips that step.
        if (!texture)
            return false;
        if (!imageGiven && store)
            store->LoadImagesByGUID(guid);
    }

    if (sampled)
        setSampled(parameters, *sampled, guid, scale);
    else if (ribbon)
        setRibbon(parameters, *ribbon, guid, scale);
    else
        setVector(parameters, *vector, guid, scale);
    // These are the defaults for a single-channel texture, and they also stand when no usable
    // texture follows.
    parameters["monochrome"].SetBoolean(true);
    parameters["color"].SetNumber(kOpaqueBlack);

    if (texture) {
        // Bounds from a downloaded file may run backwards, which the unsigned width turns into billions;
        // such a texture, like an empty or an oversized one, is handed over as none.
        const TextureBounds bounds = texture->Bounds();
        const std::uint32_t width = texture->Width(), height = texture->Height();
        const bool rgba = texture->ColorMode();
        const std::uint32_t channels = rgba ? 4 : 1;
        // The product is formed in 64 bits because 32 would wrap: 32768 x 32768 x 4 is exactly
        // 2^32 and would come out as 0, passing the size limit.
        const bool sized = bounds.right >= bounds.left && bounds.bottom >= bounds.top && width != 0 && height != 0 &&
                           std::uint64_t(width) * height * channels <= kMaxMainTextureBytes;
        if (sized) {
            // A four-channel texture brings its own colours, so the monochrome flag and black
            // written above are withdrawn.
            if (rgba) {
                parameters["monochrome"].SetBoolean(false);
                parameters["color"].SetNull();
            }
            if (loadImages) {
                if (imageGiven) {
                    // The caller's image is passed on as it is; the texture's bounds decide
                    // whether it is used but don't resize it.
                    parameters["maintexture"].SetImage(image);
                } else {
                    BrushEngine::ImageRef made;
                    made->ResizeImage(width, height, channels);
                    // Zeroing has to follow the resize, which sets the byte count, and precede the
                    // copy, so that any byte WriteDataTo leaves alone reads as 0.
                    std::memset(made->pixels.get(), 0, made->ByteCount());
                    // Rows are packed without padding: a width of 64 with 4 channels gives a
                    // stride of 256 bytes.
                    texture->WriteDataTo(made->pixels.get(), std::size_t(width) * channels);
                    parameters["maintexture"].SetImage(made);
                }
                if (vector) {
                    // The entry receives the outline's text itself, not a file name, and is
                    // written only alongside a main texture.
                    if (std::shared_ptr<SVG> svg = vector->GetSVG())
                        parameters["svgpath"] = svg->text().c_str();
                }
            }
        }
    }
    parameters["version"].SetNumber(1);
    return true;
}

} // namespace brushdata
