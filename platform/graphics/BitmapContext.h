#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace cg {

class Path;

// Device RGB colour, straight (not premultiplied) components from 0 to 1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;
};

// The platform's blend modes, with its numbering.
enum class BlendMode : int {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    SoftLight = 8,
    HardLight = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    XOR = 25,
    PlusLighter = 27,
};

enum class FillRule { Winding, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class InterpolationQuality { Default, None, Low, Medium, High };

// Where user space has its origin. BottomLeft is the platform's bitmap context (y grows upwards); TopLeft is
// its interface image context (y grows downwards). Images and text come out upright in either.
enum class Origin { BottomLeft, TopLeft };

// A drawing context over premultiplied RGBA or BGRA pixels, or 8-bit grey pixels (one byte each, no alpha: what is
// drawn there is coverage, white 255), drawn with cairo.
// Every blend mode touches only what a shape covers, as on the platform (cairo's own IN, OUT, DEST_IN and
// DEST_ATOP would also clear everything outside the shape).
class BitmapContext {
public:
    // A context of its own pixels, transparent at first. User space is pixels / scale.
    static std::unique_ptr<BitmapContext> create(int pixelWidth, int pixelHeight,
                                                 PixelFormat format = PixelFormat::BGRA8Premultiplied,
                                                 Origin origin = Origin::BottomLeft, double scale = 1.0);
    // A context that draws into the caller's rows; they must outlive the context. RGBA rows are brought up to
    // date by flush() and by the destructor.
    static std::unique_ptr<BitmapContext> create(std::uint8_t* pixels, int pixelWidth, int pixelHeight,
                                                 std::size_t bytesPerRow, PixelFormat format,
                                                 Origin origin = Origin::BottomLeft, double scale = 1.0);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    Origin origin() const { return origin_; }
    double scale() const { return scale_; }
    // The pixels so far as an image in the context's format, with its scale.
    Image makeImage();
    // The same picture from a context that is done with: its own packed rows become the image's, uncopied.
    static Image takeImage(std::unique_ptr<BitmapContext> context);
    void flush();

    // Graphics state.
    void saveGState();
    void restoreGState();
    AffineTransform ctm() const; // user space to the context's initial user space
    void concatCTM(const AffineTransform& transform);
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void setAlpha(double alpha);
    double alpha() const;
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void setFillColor(const Color& color);
    // The fill becomes the image repeated at its size in points, its grid placed by the pattern phase in the
    // context's initial user space (so it stays put when the transform changes); a null image fills nothing. The
    // next setFillColor ends it.
    void setFillPattern(const Image& tile);
    void setPatternPhase(Size phase);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Lengths in user space; an empty list turns dashing off.
    void setLineDash(double phase, const std::vector<double>& lengths);
    void setInterpolationQuality(InterpolationQuality quality);
    InterpolationQuality interpolationQuality() const;
    void setShouldAntialias(bool antialias);

    // The current path, in user space at the time each piece is added; fill, stroke and clip consume it.
    void beginPath();
    void addPath(const Path& path);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void closePath();
    void addRect(const Rect& rect);
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void clip(FillRule rule = FillRule::Winding);
    void clipToRect(const Rect& rect);

    void fill(const Path& path, FillRule rule = FillRule::Winding);
    void stroke(const Path& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    // Makes the rectangle transparent, whatever the blend mode.
    void clearRect(const Rect& rect);

    // Draws the image upright into the rectangle (its orientation applied), scaled with the interpolation
    // quality, under the alpha, blend mode and clip.
    void drawImage(const Image& image, const Rect& rect);
    // Lays the image at its own point size again and again over the rectangle, from its top left, under the same
    // state: one fill, however many tiles it takes.
    void drawTiledImage(const Image& image, const Rect& rect);

    // Drawing until the matching end goes into a transparent layer (alpha 1, normal blending inside); the layer
    // is then composited with the alpha, blend mode and clip in force at the begin.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // For the text drawing of this library.
    cairo_t* cairo() const { return cr_; }
    // The one place the origin is decided: 1 where y grows down the page (TopLeft), -1 where it grows up
    // (BottomLeft). The initial transform, upright images and upright text all follow from it.
    double yDown() const { return origin_ == Origin::BottomLeft ? -1.0 : 1.0; }
    // True after a singular transform in this state: drawing shows nothing until the state is restored.
    bool isDegenerate() const;

    struct State;

private:
    BitmapContext() = default;
    void setUp(int width, int height, PixelFormat format, Origin origin, double scale);
    AffineTransform baseTransform() const; // initial user space to cairo's top-left device pixels
    void fillCurrentPath(FillRule rule);
    void fillCurrentPathWithPattern();
    void setSourceColor(const Color& color);
    // Paints the image, mapped by `toPixels` (user space to its stored pixels) and extended as cairo's `extend`
    // says, over the rectangle.
    void paintImage(const Image& image, const AffineTransform& toPixels, int extend, const Rect& rect);
    const Color& fillColor() const;
    const Color& strokeColor() const;

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::BGRA8Premultiplied;
    Origin origin_ = Origin::BottomLeft;
    double scale_ = 1.0;
    std::vector<std::uint8_t> ownPixels_;
    std::uint8_t* external_ = nullptr; // caller's RGBA rows, converted on flush
    std::size_t externalStride_ = 0;
    std::vector<State> states_;
};

} // namespace cg
