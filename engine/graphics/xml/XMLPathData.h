#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"
#include "engine/shapes/Curve.h"

#include <vector>

namespace graphics::xml {

class Stream;

// A path to be written: text form through the affinity, or the untransformed binary "(base64)" form.
struct const_path {
    const shapes::Path& path;
    const geom::Affinity<float>& affinity;
    bool binary;
};

// Sample data to be written; never transformed.
struct const_pathdata {
    const shapes::PathData& data;
    bool binary;
};

Stream& operator<<(Stream& stream, const const_path& value);
Stream& operator<<(Stream& stream, const const_pathdata& value);

// Formats 2D points through an affinity.
class PathProducer {
public:
    using Point = geom::Vector<2, float>;
    // The most characters one point takes, with the blank before it and the terminator formatFloat leaves.
    static constexpr std::size_t kPointLength = 2 * 33;
    explicit PathProducer(const geom::Affinity<float>& affinity) : affinity_(affinity) {}
    // Writes "x y" at `out`, which has room for kPointLength characters; answers its end.
    char* append(char* out, const Point& p) const;

private:
    geom::Affinity<float> affinity_;
};

// Formats sample points with one to three components.
class PathDataProducer {
public:
    using Point = geom::Vector<3, float>;
    static constexpr std::size_t kPointLength = 3 * 33;
    explicit PathDataProducer(int dimension) : components_(dimension < 2 ? 1 : dimension > 3 ? 3 : dimension) {}
    char* append(char* out, const Point& p) const;

private:
    int components_;
};

// Writes one curve in the text form: "M", the first point, the command letter, the other points. The text is
// formatted into one buffer and handed on in few writes.
template <class Producer> class PathDataWriter {
public:
    explicit PathDataWriter(const Producer& producer) : producer_(producer) {}
    void write(Stream& stream, const typename Producer::Point* points, std::size_t count, char command);

private:
    const Producer& producer_;
};

// Reads text points into a path through the reader's affinity.
class PathConsumer {
public:
    using Point = geom::Vector<2, float>;
    using Curve = shapes::Curve;
    PathConsumer(shapes::Path& path, const geom::Affinity<float>& affinity) : path_(path), affinity_(affinity) {}
    // Defined beside the reading loop, the one caller, into which it is inlined.
    inline Point parsePoint(const char*& cursor) const;
    Curve& beginCurve();
    static std::vector<Point>& points(Curve& curve) { return curve.points; }
    // Replaces runs of points with a NaN coordinate by points between their valid neighbours.
    void sanitize();

private:
    shapes::Path& path_;
    geom::Affinity<float> affinity_;
};

// Reads text sample points of a dimension, untransformed.
class PathDataConsumer {
public:
    using Point = geom::Vector<3, float>;
    using Curve = shapes::CurveData;
    PathDataConsumer(shapes::PathData& data, int dimension) : data_(data), dimension_(dimension) {}
    // Defined beside the reading loop, the one caller, into which it is inlined.
    inline Point parsePoint(const char*& cursor) const;
    Curve& beginCurve();
    static std::vector<Point>& points(Curve& curve) { return curve.values; }

private:
    shapes::PathData& data_;
    int dimension_;
};

// Reads the text form. Throws std::logic_error "Unexpected path data" for a bad command sequence.
template <class Consumer> class PathDataParser {
public:
    explicit PathDataParser(Consumer& consumer) : consumer_(consumer) {}
    void parse(const char* text);

private:
    Consumer& consumer_;
};

// The binary records after "(base64)".
void parseBase64Curves(const char* text, shapes::Path& path);
void parseBase64Curves(const char* text, shapes::PathData& data);

// An attribute value holding a path or snapping vector, in either form.
class PathValue {
public:
    explicit PathValue(const char* text) : text_(text) {}
    void parse(shapes::Path& path, const geom::Affinity<float>& affinity) const;

private:
    const char* text_;
};

// An attribute value holding sample data, in either form. Dimensions outside 1 to 3 are refused.
class PathDataValue {
public:
    explicit PathDataValue(const char* text) : text_(text) {}
    void parse(shapes::PathData& data, int dimension) const;

private:
    const char* text_;
};

} // namespace graphics::xml
