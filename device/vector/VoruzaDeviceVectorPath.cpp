/*
 * Models vector outlines as segments, either straight lines or cubic curves, gathered into paths
 * and then into shapes. Two readers turn path text into shapes, and SVGString writes them back
 * out. A shape picks a path by index, the path turns an offset (a segment index plus a place t
 * along that segment) into work for one or more segments, and the segments do the geometry.
 * Queries for the nearest place run in two stages, a cheap ranking of the segments and then a
 * finer search on the winner. Evenly spaced points leave as raw float records, and the last point
 * placed is handed from segment to segment so that the spacing carries on over the joints.
 */
#include "device/vector/VoruzaDeviceVectorPath.h"

#include "platform/ca/Transform3D.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/Scanner.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// appendRecord and lastRecord copy floats as raw bytes, so the byte order of a record is that of
// the machine.
static_assert(std::endian::native == std::endian::little, "point records are little-endian floats");

// Where every nearest-place search starts: the largest 32-bit float.
constexpr double kFarAway = 3.4028234663852886e38;

// Roots in single precision, as the ruler has always measured.
double length(cg::Point v)
{
    return std::sqrt(static_cast<float>(v.x * v.x + v.y * v.y));
}

cg::Point minus(cg::Point a, cg::Point b)
{
    return {a.x - b.x, a.y - b.y};
}

cg::Point plus(cg::Point a, cg::Point b)
{
    return {a.x + b.x, a.y + b.y};
}

cg::Point times(cg::Point a, double f)
{
    return {a.x * f, a.y * f};
}

cg::Point lerp(cg::Point a, cg::Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double dot(cg::Point a, cg::Point b)
{
    return a.x * b.x + a.y * b.y;
}

double cross(cg::Point a, cg::Point b)
{
    return a.x * b.y - a.y * b.x;
}

cg::Point unit(cg::Point v)
{
    // The vector must not be zero: 0 / 0 gives NaN in both parts, so callers either rule that out
    // or rely on NaN failing their later comparisons.
    const double l = length(v);
    return {v.x / l, v.y / l};
}

cg::Point project(const ca::Transform3D& m, cg::Point p)
{
    // The point is a row vector with z taken as 0, so m41 and m42 carry the translation and w the
    // perspective. With m41 = 5 and the rest identity, (1, 2) becomes (6, 2). A w of 0 is replaced
    // by 1 to keep the division defined.
    double w = m.m14 * p.x + m.m24 * p.y + m.m44;
    if (w == 0) {
        w = 1;
    }
    return {(m.m11 * p.x + m.m21 * p.y + m.m41) / w, (m.m12 * p.x + m.m22 * p.y + m.m42) / w};
}

// Distance from p to the piece from a to b.
double distanceToPiece(cg::Point p, cg::Point a, cg::Point b)
{
    const cg::Point ab = minus(b, a);
    const double l = length(ab);
    const cg::Point u{ab.x / l, ab.y / l};
    // d is how far along the piece the foot of the perpendicular from p falls. Before a or past b
    // the nearest place is that end; in between, the cross product with the unit direction is the
    // perpendicular distance. When a equals b, u and d are NaN, both tests fail, and the distance
    // to b is returned, which is right for a single point.
    const double d = dot(u, minus(p, a));
    if (d < 0) {
        return length(minus(p, a));
    }
    if (d < l) {
        return std::abs(cross(u, minus(p, a)));
    }
    return length(minus(p, b));
}

void appendRecord(VoruzaDeviceVectorPointData& data, cg::Point p, std::size_t stride)
{
    // The stride must be at least 8 bytes to hold the two floats; the interpolating methods check
    // that before they get here. Bytes of the record beyond the first 8 stay zero.
    const std::size_t at = data.size();
    data.resize(at + stride, 0);
    const float xy[2] = {static_cast<float>(p.x), static_cast<float>(p.y)};
    std::memcpy(data.data() + at, xy, sizeof xy);
}

cg::Point lastRecord(const VoruzaDeviceVectorPointData& data, std::size_t stride)
{
    // The data must hold at least one whole record, since the read starts one stride before the
    // end.
    float xy[2];
    std::memcpy(xy, data.data() + data.size() - stride, sizeof xy);
    return {xy[0], xy[1]};
}

void appendNumber(std::string& out, double value)
{
    // to_chars ignores the locale, so the decimal mark is a point whatever the user's settings; a
    // decimal comma would run into the comma that appendPair puts between x and y. 12.5 is written
    // as 12.50.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
    } else {
        // Only numbers wider than the buffer land here; the general form still reads back.
        const auto general = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, general.ptr);
    }
}

void appendPair(std::string& out, cg::Point p)
{
    appendNumber(out, p.x);
    out += ',';
    appendNumber(out, p.y);
}

cg::Rect unite(const cg::Rect& a, const cg::Rect& b)
{
    // A default rect on the left means nothing has been gathered yet. Without this test the loops
    // that start from an empty box would stretch every result to take in the origin.
    if (a == cg::Rect{}) {
        return b;
    }
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

cg::Rect boxOf(cg::Point a, cg::Point b)
{
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

// Start, first control, second control and end, in that order.
struct Cubic {
    cg::Point p[4];
};

// de Casteljau at t: the piece before and the piece after.
std::pair<Cubic, Cubic> split(const Cubic& c, float t)
{
    // Both pieces hold the same point m, so they meet exactly. For points on the x axis at 0, 0,
    // 8, 8 and t = 0.5, a, b, d are 0, 4, 8, then ab and bd are 2 and 6, and m is 4.
    const cg::Point a = lerp(c.p[0], c.p[1], t), b = lerp(c.p[1], c.p[2], t), d = lerp(c.p[2], c.p[3], t);
    const cg::Point ab = lerp(a, b, t), bd = lerp(b, d, t);
    const cg::Point m = lerp(ab, bd, t);
    return {Cubic{{c.p[0], a, ab, m}}, Cubic{{m, bd, d, c.p[3]}}};
}

// The scanner of the SVG readers: commas and spaces between tokens are skipped.
class PathScanner {
public:
    // The scanner gets its own copy of the text, so the view need not outlive the constructor
    // call.
    explicit PathScanner(std::string_view text) : scanner_(std::string(text))
    {
        scanner_.setCharactersToBeSkipped(", ");
    }

    bool isAtEnd() const { return scanner_.isAtEnd(); }
    bool scanFloat(float& value) { return scanner_.scanFloat(&value); }
    // Stops at the first number that fails, leaving the later entries of values unset, so the
    // array is usable only after a true result.
    bool scanFloats(float* values, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!scanFloat(values[i])) {
                return false;
            }
        }
        return true;
    }
    // Everything up to the next character of `set`; false when nothing was passed over.
    bool scanUpToCharactersFromSet(std::string_view set, std::string* into = nullptr)
    {
        return scanWhile(set, false, into);
    }
    bool scanCharactersFromSet(std::string_view set, std::string* into = nullptr) { return scanWhile(set, true, into); }
    // The next character, after the skipped ones; 0 at the end.
    char peek()
    {
        const std::size_t at = afterSkipped();
        return at < text().size() ? text()[at] : 0;
    }
    // Call this only after peek has returned a character; at the end of the text it would set a
    // location past the end.
    void advance() { scanner_.setScanLocation(afterSkipped() + 1); }

private:
    const std::string& text() const { return scanner_.string(); }
    std::size_t afterSkipped() const
    {
        // Repeats the skipping by hand because peek and scanWhile read the text directly, past the
        // scanner's own skipping. The two characters must match those set in the constructor.
        std::size_t at = scanner_.scanLocation();
        while (at < text().size() && (text()[at] == ',' || text()[at] == ' ')) {
            ++at;
        }
        return at;
    }
    bool scanWhile(std::string_view set, bool inSet, std::string* into)
    {
        // Separators are skipped only in front of a run, not inside it. With the command letters
        // as the set, "ZZ" comes back as one run of two letters, while "Z Z" gives one letter at a
        // time. When nothing matches, the scan location stays where it was.
        const std::size_t from = afterSkipped();
        std::size_t at = from;
        while (at < text().size() && (set.find(text()[at]) != std::string_view::npos) == inSet) {
            ++at;
        }
        if (at == from) {
            return false;
        }
        if (into) {
            into->assign(text(), from, at - from);
        }
        scanner_.setScanLocation(at);
        return true;
    }

    ns::Scanner scanner_;
};

void logMalformed(std::string_view text)
{
    ns::logWarning("Malformed SVG shape path string: " + std::string(text));
}

} // namespace

std::shared_ptr<VoruzaDeviceVectorPathPoint>
VoruzaDeviceVectorPathPoint::pathPointWithPosition(cg::Point position, VoruzaDevicePathOffset pathOffset)
{
    auto point = std::make_shared<VoruzaDeviceVectorPathPoint>();
    point->position_ = position;
    point->offset_ = pathOffset;
    return point;
}

// Lines.

namespace {

// The platform's point text, "{x, y}", in the shortest digits that read back to the same doubles, whatever
// the locale.
std::string pointText(cg::Point p)
{
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so 32 suffice and the error code needs no check.
    char x[32], y[32];
    const auto ex = std::to_chars(x, x + sizeof x, p.x).ptr;
    const auto ey = std::to_chars(y, y + sizeof y, p.y).ptr;
    return "{" + std::string(x, ex) + ", " + std::string(y, ey) + "}";
}

std::optional<cg::Point> pointFromText(std::string_view text)
{
    // from_chars accepts no leading spaces, so they are dropped by hand around each number. The
    // three helpers each eat from the front of text, which is why the order of the calls below is
    // the grammar.
    auto skipSpaces = [&] {
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
    };
    auto number = [&](double& out) {
        skipSpaces();
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec != std::errc()) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
        skipSpaces();
        return true;
    };
    auto expect = [&](char c) {
        if (text.empty() || text.front() != c) {
            return false;
        }
        text.remove_prefix(1);
        return true;
    };
    double x = 0, y = 0;
    skipSpaces();
    // Short-circuiting keeps the order and stops at the first mismatch. "{1, 2}" and " { 1 ,2 } "
    // both give (1, 2), while "{1 2}" fails at the comma.
    if (!expect('{') || !number(x) || !expect(',') || !number(y) || !expect('}')) {
        return std::nullopt;
    }
    skipSpaces();
    // Anything left after the brace makes the whole text invalid, so "{1, 2}3" gives no point.
    if (!text.empty()) {
        return std::nullopt;
    }
    return cg::Point{x, y};
}

} // namespace

void VoruzaDeviceVectorSegmentLine::registerArchiveClass()
{
    // Registration happens once however many threads or callers ask. It has to come before an
    // archive holding this class is read, since the unarchiver finds initWithCoder through the
    // registered name.
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass(
            kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
    });
}

void VoruzaDeviceVectorSegmentLine::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // The keys and the point text form a stored format shared with initWithCoder; changing either
    // on one side leaves existing archives unreadable.
    coder.encodeObject(ns::Value(pointText(start_)), "start");
    coder.encodeObject(ns::Value(pointText(end_)), "end");
}

std::shared_ptr<VoruzaDeviceVectorSegmentLine> VoruzaDeviceVectorSegmentLine::initWithCoder(ns::KeyedUnarchiver& coder)
{
    const auto start = coder.decodeString("start");
    const auto end = coder.decodeString("end");
    const auto a = start ? pointFromText(*start) : std::nullopt;
    const auto b = end ? pointFromText(*end) : std::nullopt;
    // A missing key and a malformed point are treated alike: the result is null rather than a line
    // with a made-up end, so callers must check it.
    if (!a || !b) {
        return nullptr;
    }
    return lineForStartPoint(*a, *b);
}

std::shared_ptr<VoruzaDeviceVectorSegmentLine> VoruzaDeviceVectorSegmentLine::lineForStartPoint(cg::Point start,
                                                                                                cg::Point endPoint)
{
    auto line = std::make_shared<VoruzaDeviceVectorSegmentLine>();
    line->start_ = start;
    line->end_ = endPoint;
    return line;
}

void VoruzaDeviceVectorSegmentLine::addSegmentToCGPath(cg::Path& path) const
{
    // Adds just the end, so the path's current point must already be this line's start;
    // addPathToCGPath sets it for the first segment, and each later segment goes on from the end
    // before it.
    path.lineTo(end_.x, end_.y);
}

cg::Point VoruzaDeviceVectorSegmentLine::pointForT(double t) const
{
    // t is not clamped, so values outside 0 to 1 give places on the extended line.
    return lerp(start_, end_, t);
}

cg::Point VoruzaDeviceVectorSegmentLine::vectorForT(double) const
{
    // The same at every t, and not of unit length: its length is the distance covered as t goes
    // from 0 to 1, matching the curve's derivative.
    return minus(end_, start_);
}

double VoruzaDeviceVectorSegmentLine::closestTToPoint(cg::Point p) const
{
    const cg::Point v = minus(end_, start_);
    const double l = length(v);
    if (l == 0) {
        // Every place is the end as much as the start; the walk along a path then moves on.
        return 1;
    }
    // s is the distance along the line to the foot of the perpendicular, and dividing it by l
    // turns it into t. For the line (0, 0) to (10, 0) and p = (3, 4), s is 3 and the result 0.3.
    // Places beyond an end are pulled back to that end.
    const double s = dot({v.x / l, v.y / l}, minus(p, start_));
    if (s < 0) {
        return 0;
    }
    return s < l ? s / l : 1;
}

double VoruzaDeviceVectorSegmentLine::approximateClosestDistanceToPoint(cg::Point p) const
{
    // For a line this is the true distance, apart from rounding; the curve's version works on
    // chords instead. Both must be comparable, as a path ranks lines and curves together by it.
    return length(minus(p, pointForT(closestTToPoint(p))));
}

VoruzaDeviceVectorPointData VoruzaDeviceVectorSegmentLine::interpolateFromT(double fromT, double toT,
                                                                            double withSegmentLength, double,
                                                                            cg::Point previousPoint,
                                                                            std::size_t stride) const
{
    // The uniformity argument is left unnamed because positions on a line are computed directly,
    // with no search that needs a tolerance. The test is written as !(spacing > 0) so that a NaN
    // spacing is refused too.
    const double spacing = withSegmentLength;
    if (!(spacing > 0) || stride < 8) {
        return {};
    }
    const double towards = toT >= fromT ? 1 : -1;
    const double full = length(minus(end_, start_));
    cg::Point p0 = pointForT(fromT);
    const cg::Point p1 = pointForT(toT);
    double startT = fromT;
    if (length(minus(p0, previousPoint)) < spacing) {
        // With both ends closer than the spacing to the previous point, so is everything between
        // them, and the line places nothing. The caller keeps its old previous point, so the next
        // segment measures from there.
        if (length(minus(p1, previousPoint)) < spacing) {
            return {};
        }
        // Start where the circle of the spacing round the previous point leaves the line.
        const cg::Point u = unit(minus(p1, p0));
        // c is the distance of the previous point from the line. It cannot exceed the length of q,
        // which is below the spacing here, so the root is real. p1 lies outside the circle and p0
        // inside, so the two differ, and neither unit nor the division by full meets a zero
        // length.
        const cg::Point q = minus(previousPoint, p0);
        const double c = cross(u, q);
        const double s = dot(u, q) + std::sqrt(spacing * spacing - c * c);
        // s is measured in the direction of travel, so towards gives it the sign that t needs. On
        // (0, 0) to (10, 0) with spacing 3 and previous point (-1, 0), s is -1 + 3 = 2 and the
        // start moves to t = 0.2.
        startT += towards * s / full;
        p0 = pointForT(startT);
    }
    VoruzaDeviceVectorPointData data;
    // Counts whole spacings left after the first point. From x = 2 to x = 10 with spacing 3 that
    // is 2, so records land at 2, 5 and 8, and the remaining 2 units are left for the next segment
    // to take up.
    const double n = full > 0 ? std::floor(length(minus(p0, p1)) / spacing) : 0;
    for (double i = 0; i <= n; ++i) {
        // The first record uses p0 directly, which also avoids dividing by full when the line has
        // no length and n is 0.
        appendRecord(data, i == 0 ? p0 : pointForT(startT + towards * i * spacing / full), stride);
    }
    return data;
}

VoruzaDeviceVectorSegmentPtr VoruzaDeviceVectorSegmentLine::copyWithTransform(const ca::Transform3D& transform) const
{
    // Moving the ends is enough, because a projection maps straight lines to straight lines.
    return lineForStartPoint(project(transform, start_), project(transform, end_));
}

VoruzaDeviceVectorSegmentPtr VoruzaDeviceVectorSegmentLine::copyFromT(double fromT, double toT) const
{
    return lineForStartPoint(pointForT(fromT), pointForT(toT));
}

std::string VoruzaDeviceVectorSegmentLine::SVGString() const
{
    // The start is left out, since in path text it is the end of the previous command. The
    // trailing space lets the path join its segments without adding separators.
    std::string out = "L ";
    appendPair(out, end_);
    out += ' ';
    return out;
}

void VoruzaDeviceVectorSegmentLine::addIntersectionBumpersForSegment(
    const VoruzaDeviceVectorSegment& segment, std::uint32_t atSegmentIndex,
    std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const
{
    // Crossings are worked out between two lines; for another kind of segment this adds nothing.
    const auto* other = dynamic_cast<const VoruzaDeviceVectorSegmentLine*>(&segment);
    if (!other) {
        return;
    }
    const cg::Point dR = minus(end_, start_), dG = minus(other->end_, other->start_);
    const cg::Point uR = unit(dR), uG = unit(dG);
    const auto within = [](cg::Point a, cg::Point b) {
        return std::abs(a.x - b.x) <= 0.001 && std::abs(a.y - b.y) <= 0.001;
    };
    // Directions that agree within 0.001 in each part, the same way or opposite, count as
    // parallel, which keeps the divisor d away from zero. A line without length has a NaN
    // direction and passes this test, but then h or j is NaN too and the range test below turns it
    // down.
    if (within(uR, uG) || within(uR, times(uG, -1))) {
        return;
    }
    const double d = cross(dR, dG);
    // Solves other.start + h * dG = start + j * dR, so h runs along the other line and j along
    // this one. For (0, 0) to (10, 0) against (5, -5) to (5, 5), d is 100, w is (-5, 5), and h and
    // j are both 0.5.
    const cg::Point w = minus(start_, other->start_);
    const double h = cross(dR, w) / d;
    const double j = cross(dG, w) / d;
    // Both ends are included, so a touch at an end counts, and a crossing at the joint of two
    // segments can be reported for each of them.
    if (h >= 0 && h <= 1 && j >= 0 && j <= 1) {
        toArray.push_back(VoruzaDeviceVectorPathPoint::pathPointWithPosition(
            other->pointForT(h), VoruzaDevicePathOffsetMake(atSegmentIndex, h)));
    }
}

VoruzaDeviceVectorSegmentPtr VoruzaDeviceVectorSegmentLine::reversedSegment() const
{
    return lineForStartPoint(end_, start_);
}

cg::Rect VoruzaDeviceVectorSegmentLine::boundingBox() const
{
    return boxOf(start_, end_);
}

// Cubics.

std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint(cg::Point start, cg::Point endPoint, cg::Point controlPoint1,
                                                         cg::Point andControlPoint2)
{
    auto curve = std::make_shared<VoruzaDeviceVectorSegmentBezierCurve>();
    curve->start_ = start;
    curve->end_ = endPoint;
    curve->control1_ = controlPoint1;
    curve->control2_ = andControlPoint2;
    return curve;
}

std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
VoruzaDeviceVectorSegmentBezierCurve::mergeCurve(const VoruzaDeviceVectorSegmentBezierCurve& first,
                                                 const VoruzaDeviceVectorSegmentBezierCurve& withCurve,
                                                 cg::Point usingMidpoint)
{
    const auto& second = withCurve;
    const cg::Point a0 = first.start_, b3 = second.end_;
    // Compares the squared distance, so points within roughly 0.003 of each other count as one.
    const auto same = [](cg::Point a, cg::Point b) {
        const cg::Point d = minus(a, b);
        return dot(d, d) < 0.00001;
    };
    // A first curve that has shrunk to a point has no direction to give, so the second curve's
    // controls are used unchanged. The next test does the same for a second curve of no size.
    if (same(first.control1_, a0) && same(first.control2_, a0) && same(first.end_, a0)) {
        return curveForStartPoint(a0, b3, second.control1_, second.control2_);
    }
    if (same(second.control2_, b3) && same(second.control1_, b3) && same(second.start_, b3)) {
        return curveForStartPoint(a0, b3, first.control1_, first.control2_);
    }
    // a1 is the first control that differs from the start, because a control lying on the start
    // gives no tangent. The early returns have ruled out every candidate matching, so the loop
    // finds one. b2 does the same backwards from the end.
    cg::Point a1 = first.end_;
    for (cg::Point candidate : {first.control1_, first.control2_, first.end_}) {
        if (!same(candidate, a0)) {
            a1 = candidate;
            break;
        }
    }
    cg::Point b2 = second.start_;
    for (cg::Point candidate : {second.control2_, second.control1_, second.start_}) {
        if (!same(candidate, b3)) {
            b2 = candidate;
            break;
        }
    }
    // The merged curve keeps the outer tangents and looks for the lengths f1 and f2 that make it
    // pass through the midpoint at t = 0.5. There a cubic equals (a0 + 3 c1 + 3 c2 + b3) / 8,
    // which rearranges to f1 * u + f2 * v = w.
    const cg::Point u = times(minus(a1, a0), 3), v = times(minus(b2, b3), 3);
    const double det = cross(u, v);
    double f1 = 1, f2 = 1;
    const cg::Point w = times(minus(minus(times(usingMidpoint, 2), a0), b3), 4);
    // Parallel tangents give no unique answer, and a midpoint halfway between the ends would
    // shrink both factors to zero; either way the factors stay 1 and the controls are kept as
    // found.
    if (std::abs(det) >= 0.001 && dot(w, w) >= 0.00001) {
        // Cramer's rule. With ends (0, 0) and (4, 0), controls (1, 1) and (3, 1) and midpoint (2,
        // 1.5), det is 18, w is (0, 12) and both factors are 2, which puts both controls at (2,
        // 2).
        f1 = cross(w, v) / det;
        f2 = cross(u, w) / det;
    }
    return curveForStartPoint(a0, b3, plus(a0, times(minus(a1, a0), f1)), plus(b3, times(minus(b2, b3), f2)));
}

std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
VoruzaDeviceVectorSegmentBezierCurve::mergeCurve(const VoruzaDeviceVectorSegmentBezierCurve& first,
                                                 const VoruzaDeviceVectorSegmentBezierCurve& withCurve)
{
    // The joint between the two curves is the place the merged one must pass at t = 0.5.
    return mergeCurve(first, withCurve, first.end_);
}

double VoruzaDeviceVectorSegmentBezierCurve::clampValue(double value, double toNonZeroBetweenLowerBound,
                                                        double upperBound)
{
    // Limits first and then moves away from zero: values within a millionth of zero become 0.001
    // with their sign kept, and exactly 0 becomes +0.001. The interpolation depends on this, as a
    // zero step would never get along the curve.
    const double r = std::min(std::max(value, toNonZeroBetweenLowerBound), upperBound);
    if (std::abs(static_cast<float>(r)) <= 0.000001f) {
        return r < 0 ? -0.001 : 0.001;
    }
    return r;
}

void VoruzaDeviceVectorSegmentBezierCurve::addSegmentToCGPath(cg::Path& path) const
{
    path.curveTo(control1_.x, control1_.y, control2_.x, control2_.y, end_.x, end_.y);
}

cg::Point VoruzaDeviceVectorSegmentBezierCurve::pointForT(double t) const
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * start_.x + b * control1_.x + c * control2_.x + d * end_.x,
            a * start_.y + b * control1_.y + c * control2_.y + d * end_.y};
}

cg::Point VoruzaDeviceVectorSegmentBezierCurve::vectorForT(double t) const
{
    // The derivative of the cubic. Its length is the distance covered per unit of t, which the
    // interpolation uses to guess steps. It is zero at an end whose neighbouring control lies on
    // that end.
    auto component = [t](double s, double c1, double c2, double e) {
        return 3 * (c1 - s) + (6 * s - 12 * c1 + 6 * c2) * t + (-3 * s + 9 * c1 - 9 * c2 + 3 * e) * t * t;
    };
    return {component(start_.x, control1_.x, control2_.x, end_.x),
            component(start_.y, control1_.y, control2_.y, end_.y)};
}

double VoruzaDeviceVectorSegmentBezierCurve::closestTToPoint(cg::Point p) const
{
    // A coarse search over twentieths, then a walk in shrinking steps towards the nearer side.
    double best = 0, bestDistance = kFarAway;
    // Samples t from 0 to 0.95; the stretch up to 1 is left to the walk below.
    for (int i = 0; i < 20; ++i) {
        const double t = i / 20.0;
        const double d = length(minus(p, pointForT(t)));
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    // Zero means the line to p is already at right angles to the curve, or that the tangent
    // vanishes, so there is no side to walk towards.
    const double product = dot(minus(p, pointForT(best)), vectorForT(best));
    if (product == 0) {
        return best;
    }
    // A positive product means p lies ahead in the direction of growing t, so the walk goes
    // forward, otherwise back.
    double step = product > 0 ? 0.005 : -0.005;
    double current = best;
    double previous = best;
    double mustBeat = bestDistance;
    for (;;) {
        const double tried = current + step;
        const cg::Point triedPoint = pointForT(tried);
        const double triedDistance = length(minus(p, triedPoint));
        if (triedDistance < mustBeat && tried < 1) {
            previous = current;
            current = tried;
            mustBeat = triedDistance;
            continue;
        }
        // A step that moves the point by 0.05 or less is fine enough, and the search ends there.
        if (length(minus(pointForT(current), triedPoint)) > 0.05 && current < 1) {
            step *= 0.125;
            if (step > 0) {
                current = previous;
                mustBeat = triedDistance;
                continue;
            }
        }
        break;
    }
    // The walk checks its tries against 1 but not against 0, so a backward walk can run below the
    // start and is brought back here.
    return std::clamp(current, 0.0, 1.0);
}

double VoruzaDeviceVectorSegmentBezierCurve::approximateClosestDistanceToPoint(cg::Point p) const
{
    // The curve's points at t = 1/3 and 2/3, from the cubic's weights 8, 12, 6 and 1 over 27.
    // Three chords stand in for the curve, which is cheap enough to rank many segments; a curve
    // that bulges far from its chords is measured less exactly.
    const cg::Point third{(8 * start_.x + 12 * control1_.x + 6 * control2_.x + end_.x) / 27,
                          (8 * start_.y + 12 * control1_.y + 6 * control2_.y + end_.y) / 27};
    const cg::Point twoThirds{(start_.x + 6 * control1_.x + 12 * control2_.x + 8 * end_.x) / 27,
                              (start_.y + 6 * control1_.y + 12 * control2_.y + 8 * end_.y) / 27};
    return std::min({kFarAway, distanceToPiece(p, start_, third), distanceToPiece(p, third, twoThirds),
                     distanceToPiece(p, twoThirds, end_)});
}

VoruzaDeviceVectorPointData VoruzaDeviceVectorSegmentBezierCurve::interpolateFromT(double fromT, double toT,
                                                                                   double withSegmentLength,
                                                                                   double uniformityThreshold,
                                                                                   cg::Point previousPoint,
                                                                                   std::size_t stride) const
{
    const double spacing = withSegmentLength, u = uniformityThreshold;
    // s is the direction of travel, and multiplying by it lets the same comparisons serve both
    // ways. Equal ends give nothing, unlike on a line, where a single record may still be placed.
    const double s = fromT < toT ? 1 : -1;
    if (!(spacing > 0) || stride < 8 || s * fromT >= s * toT) {
        return {};
    }
    const auto clamp = [](double v) { return clampValue(v, -1, 1); };
    cg::Point q = previousPoint;
    double step;
    const double speed = length(vectorForT(fromT));
    // The first step has to cover what is still missing from the spacing. With spacing 10, a gap
    // of 4 and a speed of 100 it is 6 / 100 = 0.06. If the gap is already wide enough, a step of 0
    // places the first record at fromT itself.
    const double gap = length(minus(pointForT(fromT), q));
    if (speed == 0) {
        step = s * 0.001;
    } else if (gap >= spacing) {
        step = 0;
    } else {
        step = clamp(s * (spacing - gap) / speed);
    }
    VoruzaDeviceVectorPointData data;
    double base = fromT;
    // Every step moves on by at least a millionth; the bound only guards against non-finite input.
    for (int guard = 0; guard < (1 << 22); ++guard) {
        double t = base + step;
        cg::Point p = pointForT(t);
        double d = length(minus(p, q));
        // The guess came out too short, so the step doubles until the point is far enough or toT
        // is passed. Distances are straight lines from the last placed point, not lengths along
        // the curve.
        while (d < (1 - u) * spacing && s * t < s * toT) {
            step = clamp(2 * step);
            t = base + step;
            p = pointForT(t);
            d = length(minus(p, q));
        }
        // Halves its correction each round until the distance is within u of the spacing: with
        // spacing 10 and u = 0.1, anything from 9 to 11 is accepted. A step of 0 is exempt because
        // scaling it changes nothing.
        if (std::abs(d - spacing) > u * spacing && step != 0) {
            double k = 1, h = 0.5;
            for (;;) {
                k = d <= spacing ? k + h : k - h;
                t = base + k * step;
                p = pointForT(t);
                d = length(minus(p, q));
                if (std::abs(d - spacing) <= u * spacing) {
                    break;
                }
                h *= 0.5;
                // Repeated halving ends by rounding h down to 0, which bounds the loop even when
                // the tolerance cannot be met.
                if (h == 0) {
                    break;
                }
            }
        }
        // A place past toT is dropped and q stays on the last record kept, so the next segment
        // measures its gap from a point that was really written.
        if (s * fromT <= s * t && s * t <= s * toT) {
            appendRecord(data, p, stride);
            q = p;
        }
        // Guesses the next step from the speed about half a step ahead, which follows a changing
        // speed better than the speed at t. A speed of 0 gives an infinite quotient, which clamp
        // brings back to a full step of 1 in the direction of travel.
        step = clamp(s * spacing / length(vectorForT(t + step / 2)));
        if (!(s * t < s * toT)) {
            break;
        }
        base = t;
    }
    return data;
}

VoruzaDeviceVectorSegmentPtr
VoruzaDeviceVectorSegmentBezierCurve::copyWithTransform(const ca::Transform3D& transform) const
{
    // The ends and controls are mapped one by one. That is exact for affine transforms; with
    // perspective the divisor differs from point to point, and the result is an approximation.
    return curveForStartPoint(project(transform, start_), project(transform, end_), project(transform, control1_),
                              project(transform, control2_));
}

VoruzaDeviceVectorSegmentPtr VoruzaDeviceVectorSegmentBezierCurve::copyFromT(double fromT, double toT) const
{
    Cubic c{{start_, control1_, control2_, end_}};
    // Going backwards is turned into going forwards on the reversed curve: 0.8 to 0.3 becomes 0.2
    // to 0.7. After this fromT does not exceed toT.
    if (!(fromT < toT)) {
        c = Cubic{{end_, control2_, control1_, start_}};
        fromT = 1 - fromT;
        toT = 1 - toT;
    }
    // An end within about 0.001 of the curve's own end is not cut, so the original point is kept
    // exactly and no sliver is split off.
    if (toT < 0.999) {
        c = split(c, static_cast<float>(toT)).first;
    }
    if (fromT > 0.001) {
        // After the first cut the remaining curve covers 0 to toT, so fromT must be rescaled to
        // it. For 0.25 to 0.75 the second cut is at 0.25 / 0.75, one third. toT is above zero here
        // because it is not below fromT.
        c = split(c, static_cast<float>(fromT / toT)).second;
    }
    return curveForStartPoint(c.p[0], c.p[3], c.p[1], c.p[2]);
}

std::string VoruzaDeviceVectorSegmentBezierCurve::SVGString() const
{
    std::string out = "C ";
    appendPair(out, control1_);
    out += ' ';
    appendPair(out, control2_);
    out += ' ';
    appendPair(out, end_);
    out += ' ';
    return out;
}

VoruzaDeviceVectorSegmentPtr VoruzaDeviceVectorSegmentBezierCurve::reversedSegment() const
{
    // The controls swap along with the ends; otherwise the curve would change its form, not just
    // its direction.
    return curveForStartPoint(end_, start_, control2_, control1_);
}

cg::Rect VoruzaDeviceVectorSegmentBezierCurve::boundingBox() const
{
    // The curve can lie outside the box of its ends, but the box of its controls may be too large.
    // The extremes are at the ends or where one part of the derivative is zero, so those places
    // are added.
    cg::Rect box = boxOf(start_, end_);
    std::vector<double> roots;
    const auto addRoots = [&roots](double s, double c1, double c2, double e) {
        const double a = 3 * (-s + 3 * c1 - 3 * c2 + e);
        const double b = 6 * (s - 2 * c1 + c2);
        const double c = 3 * (c1 - s);
        // When the squared term vanishes the derivative is a line, or a constant with no root, and
        // the quadratic formula would divide by zero.
        if (a == 0) {
            if (b != 0) {
                roots.push_back(-c / b);
            }
            return;
        }
        const double discriminant = b * b - 4 * a * c;
        if (discriminant > 0) {
            const double r = std::sqrt(discriminant);
            roots.push_back((-b + r) / (2 * a));
            roots.push_back((-b - r) / (2 * a));
        } else if (discriminant == 0) {
            roots.push_back(-b / (2 * a));
        }
    };
    addRoots(start_.x, control1_.x, control2_.x, end_.x);
    addRoots(start_.y, control1_.y, control2_.y, end_.y);
    for (double t : roots) {
        // The roots for x and y share one list. That does no harm, as any place with t between 0
        // and 1 lies on the curve and cannot make the box larger than the curve.
        if (t > 0 && t < 1) {
            const cg::Point p = pointForT(t);
            box = unite(box, boxOf(p, p));
        }
    }
    return box;
}

// Paths.

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceVectorPath::pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments, bool andClosedPath)
{
    // Paths made without a fill flag are not filled.
    return pathWithSegments(std::move(segments), andClosedPath, false);
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceVectorPath::pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments, bool isClosedPath,
                                         bool isFilledPath)
{
    auto path = std::make_shared<VoruzaDeviceVectorPath>();
    path->segments_ = std::move(segments);
    path->isClosedPath_ = isClosedPath;
    path->isFilledPath_ = isFilledPath;
    return path;
}

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceVectorPath::shapePathForSVGString(std::string_view text)
{
    auto path = pathWithSegments({});
    PathScanner scanner(text);
    float x = 0, y = 0;
    const char first = scanner.peek();
    // Both letters read the first point as absolute. Failure gives an empty path rather than null,
    // so callers can use the result without a check.
    if (first != 'M' && first != 'm') {
        logMalformed(text);
        return path;
    }
    scanner.advance();
    if (!scanner.scanFloat(x) || !scanner.scanFloat(y)) {
        logMalformed(text);
        return path;
    }
    cg::Point current{x, y};
    constexpr std::string_view kCommands = "CLZHV";
    while (!scanner.isAtEnd()) {
        // Passes over everything up to the next known letter, so each letter takes one set of
        // operands: "L 1 2 3 4" adds a line to (1, 2) and skips the 3 and 4. A false result just
        // means that the letter comes next.
        scanner.scanUpToCharactersFromSet(kCommands);
        std::string command;
        if (!scanner.scanCharactersFromSet(kCommands, &command)) {
            break;
        }
        float n[6];
        if (command == "C") {
            // A command with too few numbers adds nothing and leaves current alone, so the next
            // segment still starts where the last one ended.
            if (scanner.scanFloats(n, 6)) {
                const cg::Point to{n[4], n[5]};
                path->segments_.push_back(
                    VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint(current, to, {n[0], n[1]}, {n[2], n[3]}));
                current = to;
            }
        } else if (command == "L" || command == "H" || command == "V") {
            const int count = command == "L" ? 2 : 1;
            if (scanner.scanFloats(n, count)) {
                const cg::Point to = command == "L"   ? cg::Point{n[0], n[1]}
                                     : command == "H" ? cg::Point{n[0], current.y}
                                                      : cg::Point{current.x, n[0]};
                path->segments_.push_back(VoruzaDeviceVectorSegmentLine::lineForStartPoint(current, to));
                current = to;
            }
        } else if (command == "Z") {
            // Closing sets the flag and adds no segment. Text that goes on afterwards is logged,
            // and what has been read so far is kept.
            path->isClosedPath_ = true;
            if (!scanner.isAtEnd()) {
                logMalformed(text);
                break;
            }
        } else {
            ns::logWarning("Unknown command found in SVG shape path string: " + std::string(text));
        }
    }
    return path;
}

const VoruzaDeviceVectorSegment* VoruzaDeviceVectorPath::segmentAt(std::uint32_t index) const
{
    if (segments_.empty()) {
        return nullptr;
    }
    // An index past the end means the last segment: with 3 segments, 7 gives the one at 2. The
    // pointer belongs to the path and is valid only as long as the path keeps that segment.
    return segments_[std::min<std::size_t>(index, segments_.size() - 1)].get();
}

VoruzaDevicePathOffset VoruzaDeviceVectorPath::clamped(VoruzaDevicePathOffset offset) const
{
    if (!segments_.empty() && offset.segmentIndex >= segments_.size()) {
        offset.segmentIndex = static_cast<std::uint32_t>(segments_.size() - 1);
    }
    // Only the index is limited; t is passed on as it came. The methods that index segments_
    // directly need this first.
    return offset;
}

void VoruzaDeviceVectorPath::addPathToCGPath(cg::Path& path) const
{
    const VoruzaDeviceVectorSegment* first = segments_.empty() ? nullptr : segments_.front().get();
    // Start is asked of lines and curves only; with any other first segment, or none, the path
    // begins at the origin. The move has to come first because segments add only their ends.
    const bool known = dynamic_cast<const VoruzaDeviceVectorSegmentLine*>(first) ||
                       dynamic_cast<const VoruzaDeviceVectorSegmentBezierCurve*>(first);
    const cg::Point start = known ? first->start() : cg::Point{};
    path.moveTo(start.x, start.y);
    for (const auto& segment : segments_) {
        segment->addSegmentToCGPath(path);
    }
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceVectorPath::copyWithTransform(const ca::Transform3D& transform) const
{
    std::vector<VoruzaDeviceVectorSegmentPtr> copies;
    copies.reserve(segments_.size());
    for (const auto& segment : segments_) {
        if (auto copy = segment->copyWithTransform(transform)) {
            copies.push_back(std::move(copy));
        }
    }
    return pathWithSegments(std::move(copies), isClosedPath_, isFilledPath_);
}

std::string VoruzaDeviceVectorPath::SVGString() const
{
    if (segments_.empty()) {
        return {};
    }
    std::string out = "M ";
    // The opening M supplies the one start that the segments leave out of their own text. A closed
    // line from (0, 0) to (10, 0) gives "M 0.00,0.00 L 10.00,0.00 Z ". Coordinates are rounded to
    // two decimals, so reading the text back can shift them slightly.
    appendPair(out, pointForPathOffset({}));
    out += ' ';
    for (const auto& segment : segments_) {
        out += segment->SVGString();
    }
    if (isClosedPath_) {
        out += "Z ";
    }
    return out;
}

double VoruzaDeviceVectorPath::approximateClosestDistanceToPoint(cg::Point p) const
{
    // An empty path reports the largest distance and so loses to any path with a nearer segment.
    double best = kFarAway;
    for (const auto& segment : segments_) {
        best = std::min(best, segment->approximateClosestDistanceToPoint(p));
    }
    return best;
}

VoruzaDevicePathOffset VoruzaDeviceVectorPath::closestPathOffestToPoint(cg::Point p) const
{
    if (segments_.empty()) {
        return {};
    }
    double best = kFarAway;
    std::size_t index = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const double d = segments_[i]->approximateClosestDistanceToPoint(p);
        // The strict comparison gives ties to the earlier segment, so at a shared joint the
        // earlier of the two is chosen. Only the winner goes through the finer closestTToPoint.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return VoruzaDevicePathOffsetMake(static_cast<std::uint32_t>(index), segments_[index]->closestTToPoint(p));
}

cg::Point VoruzaDeviceVectorPath::pointForPathOffset(VoruzaDevicePathOffset offset) const
{
    const auto* segment = segmentAt(offset.segmentIndex);
    return segment ? segment->pointForT(offset.t) : cg::Point{};
}

cg::Point VoruzaDeviceVectorPath::vectorForPathOffset(VoruzaDevicePathOffset offset) const
{
    const auto* segment = segmentAt(offset.segmentIndex);
    return segment ? segment->vectorForT(offset.t) : cg::Point{};
}

long VoruzaDeviceVectorPath::directionFromPathOffset(VoruzaDevicePathOffset from,
                                                     VoruzaDevicePathOffset toPathOffset) const
{
    if (from == toPathOffset) {
        return 0;
    }
    // Index and t add up to one position counted in segments, so segment 2 at t = 0.5 is 2.5.
    const float a = static_cast<float>(from.segmentIndex) + from.t;
    const float b = static_cast<float>(toPathOffset.segmentIndex) + toPathOffset.t;
    if (!isClosedPath_) {
        return a < b ? 1 : -1;
    }
    const float n = static_cast<float>(segments_.size());
    // On a closed path the shorter way round wins, counted in segments and not in length. With 4
    // segments, 3.5 to 0.5 gives d = 1 and direction 1, while 0.5 to 3.5 gives d = 3 and direction
    // -1. Exactly half way round also gives -1.
    const float d = std::fmod(b - a + n, n);
    return d < n / 2 ? 1 : -1;
}

std::uint32_t VoruzaDeviceVectorPath::nextSegmentIndexForDirection(long direction, std::uint32_t andCurrentIndex) const
{
    const long long n = static_cast<long long>(segments_.size());
    if (n == 0) {
        return 0;
    }
    // Adding n before the last remainder keeps the value from going negative: with 4 segments, one
    // step back from 0 is (0 - 1 + 4) % 4 = 3. The wrap applies to open paths as well.
    const long long next = (static_cast<long long>(andCurrentIndex) + direction % n + n) % n;
    return static_cast<std::uint32_t>(next);
}

VoruzaDeviceVectorSegmentPtr
VoruzaDeviceVectorPath::copySegmentFromPathOffset(VoruzaDevicePathOffset from,
                                                  VoruzaDevicePathOffset toPathOffset) const
{
    // Both t values are taken on the segment of from; the index of the other offset is not looked
    // at. The result is null for an empty path.
    const auto* segment = segmentAt(from.segmentIndex);
    return segment ? segment->copyFromT(from.t, toPathOffset.t) : nullptr;
}

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceVectorPath::copyFromPathOffset(VoruzaDevicePathOffset from,
                                                                                   VoruzaDevicePathOffset to) const
{
    return copyFromPathOffset(from, to, directionFromPathOffset(from, to));
}

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceVectorPath::copyFromPathOffset(VoruzaDevicePathOffset from,
                                                                                   VoruzaDevicePathOffset to,
                                                                                   long inDirection) const
{
    std::vector<VoruzaDeviceVectorSegmentPtr> pieces;
    if (segments_.empty()) {
        return pathWithSegments({});
    }
    // The pieces below index segments_ directly, so both offsets must name existing segments
    // first.
    from = clamped(from);
    to = clamped(to);
    const auto append = [&](std::uint32_t index, double a, double b) {
        if (auto piece = segments_[index]->copyFromT(a, b)) {
            pieces.push_back(std::move(piece));
        }
    };
    // Two places on one segment are joined directly along it, whatever direction was asked for.
    if (from.segmentIndex == to.segmentIndex) {
        append(from.segmentIndex, from.t, to.t);
    } else {
        const long direction = inDirection > 0 ? 1 : -1;
        // e is the t at which a segment is left in this direction, and 1 - e the t at which the
        // next one is entered. On a closed path of 4, going forward from segment 3 at 0.5 to
        // segment 1 at 0.25 gives 3 from 0.5 to 1, 0 from 0 to 1, and 1 from 0 to 0.25.
        const double e = direction > 0 ? 1 : 0;
        append(from.segmentIndex, from.t, e);
        std::uint32_t index = nextSegmentIndexForDirection(direction, from.segmentIndex);
        // Whole segments between the two ends. The count bounds the walk to one turn round the
        // path.
        for (std::size_t walked = 0; index != to.segmentIndex && walked < segments_.size(); ++walked) {
            append(index, 1 - e, e);
            index = nextSegmentIndexForDirection(direction, index);
        }
        append(to.segmentIndex, 1 - e, to.t);
    }
    // A cut-out piece is open and unfilled, whatever the path it came from.
    return pathWithSegments(std::move(pieces));
}

VoruzaDeviceVectorPointData
VoruzaDeviceVectorPath::interpolateFromPathOffset(VoruzaDevicePathOffset from, VoruzaDevicePathOffset to,
                                                  double withSegmentLength, double uniformityThreshold,
                                                  cg::Point previousPoint, std::size_t stride) const
{
    VoruzaDeviceVectorPointData data;
    if (segments_.empty() || stride < 8) {
        return data;
    }
    const long direction = directionFromPathOffset(from, to);
    from = clamped(from);
    to = clamped(to);
    cg::Point previous = previousPoint;
    const auto piece = [&](std::uint32_t index, double a, double b) {
        VoruzaDeviceVectorPointData points =
            segments_[index]->interpolateFromT(a, b, withSegmentLength, uniformityThreshold, previous, stride);
        // A segment too short to place anything leaves previous alone, so the distance it covers
        // counts towards the next record instead of being lost at the joint.
        if (!points.empty()) {
            previous = lastRecord(points, stride);
            data.insert(data.end(), points.begin(), points.end());
        }
    };
    if (from.segmentIndex == to.segmentIndex) {
        piece(from.segmentIndex, from.t, to.t);
        return data;
    }
    // The same walk as in copyFromPathOffset, and in the same order, because each piece measures
    // its first gap from the last record of the piece before.
    const double e = direction > 0 ? 1 : 0;
    piece(from.segmentIndex, from.t, e);
    std::uint32_t index = nextSegmentIndexForDirection(direction, from.segmentIndex);
    for (std::size_t walked = 0; index != to.segmentIndex && walked < segments_.size(); ++walked) {
        piece(index, 1 - e, e);
        index = nextSegmentIndexForDirection(direction, index);
    }
    piece(to.segmentIndex, 1 - e, to.t);
    return data;
}

void VoruzaDeviceVectorPath::addIntersectionBumpersForSegment(
    const VoruzaDeviceVectorSegment& segment, std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const
{
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // The index passed on is that of this path's own segment, not of the segment being tested.
        segments_[i]->addIntersectionBumpersForSegment(segment, static_cast<std::uint32_t>(i), toArray);
    }
}

cg::Rect VoruzaDeviceVectorPath::boundingBox() const
{
    cg::Rect box;
    for (const auto& segment : segments_) {
        box = unite(box, segment->boundingBox());
    }
    return box;
}

// Shapes.

std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceVectorShape::shapeWithPaths(std::vector<VoruzaDeviceVectorPathPtr> paths)
{
    auto shape = std::make_shared<VoruzaDeviceVectorShape>();
    shape->paths_ = std::move(paths);
    return shape;
}

std::shared_ptr<VoruzaDeviceVectorShape> VoruzaDeviceVectorShape::shapeForSVGString(std::string_view text)
{
    auto shape = shapeWithPaths({});
    PathScanner scanner(text);
    while (!scanner.isAtEnd()) {
        // The text is cut at each capital M, since the path reader handles one starting point. "M
        // 0 0 L 1 0 M 5 5 L 6 5" becomes two paths, and anything before the first M is skipped.
        scanner.scanUpToCharactersFromSet("M");
        std::string letters, rest;
        if (!scanner.scanCharactersFromSet("M", &letters)) {
            break;
        }
        scanner.scanUpToCharactersFromSet("M", &rest);
        if (!rest.empty()) {
            // A part that the path reader rejects is still added, as an empty path.
            shape->paths_.push_back(VoruzaDeviceVectorPath::shapePathForSVGString(letters + " " + rest));
        }
    }
    return shape;
}

std::shared_ptr<VoruzaDeviceVectorShape> VoruzaDeviceVectorShape::shapeFromCoordFile(const std::string& path)
{
    const auto data = ns::FileManager::defaultManager()->contentsAtPath(path);
    // Failure gives an empty shape, so callers get no null but may find no paths.
    if (!data || !ns::isValidUTF8(data->view())) {
        ns::logWarning("Unreadable shape coordinate file: " + path);
        return shapeWithPaths({});
    }
    std::string_view text = data->view();
    // Takes the value of the last d attribute, up to its closing quote; the 4 is the length of the
    // search text. A file without one is read from its beginning as a bare list of coordinates.
    if (const auto at = text.rfind(" d=\""); at != std::string_view::npos) {
        text.remove_prefix(at + 4);
    }
    if (const auto quote = text.find('"'); quote != std::string_view::npos) {
        text = text.substr(0, quote);
    }
    std::string list(text);
    // The coordinate reader splits on spaces alone, so line breaks and commas must become spaces
    // first.
    std::replace(list.begin(), list.end(), '\n', ' ');
    std::replace(list.begin(), list.end(), ',', ' ');
    return shapeFromCoordString(list);
}

std::shared_ptr<VoruzaDeviceVectorShape> VoruzaDeviceVectorShape::shapeFromCoordString(std::string_view text,
                                                                                       CoordDialect dialect)
{
    const bool resource = dialect == CoordDialect::Resource;
    std::vector<std::string_view> tokens;
    for (std::size_t at = 0; at <= text.size();) {
        // At the last token find returns npos, which min turns into the end of the text; at then
        // passes the size and the loop ends. Runs of spaces produce no tokens. The tokens are
        // views into text.
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) {
            tokens.push_back(text.substr(at, space - at));
        }
        at = space + 1;
    }
    auto shape = shapeWithPaths({});
    std::vector<VoruzaDeviceVectorSegmentPtr> segments;
    char command = 0;
    cg::Point start, current;
    const auto finish = [&](bool closed) {
        shape->paths_.push_back(VoruzaDeviceVectorPath::pathWithSegments(std::move(segments), closed));
        // The vector has been moved from and is used again for the next path, so it is put back
        // into a known empty state.
        segments.clear();
    };
    for (std::size_t i = 0; i < tokens.size();) {
        const std::string_view token = tokens[i];
        if (token == "M") {
            // Starting a new path finishes the one before it. An M with no segments collected yet
            // produces no empty path.
            if (!segments.empty()) {
                finish(current == start);
            }
            command = 'M';
            ++i;
            continue;
        }
        if (token == "C" || token == "L" || token == "H" || token == "V") {
            command = token[0];
            ++i;
            continue;
        }
        if (token == "z" && !resource) {
            // Closing is drawn as a real line back to the start, and moving current there makes
            // the later closed test succeed.
            segments.push_back(VoruzaDeviceVectorSegmentLine::lineForStartPoint(current, start));
            current = start;
            ++i;
            continue;
        }
        // A command stays in force until the next letter, so "C" followed by 12 numbers gives two
        // curves. Numbers before any command have no meaning and are skipped one at a time.
        const std::size_t count = command == 'C' ? 6 : (command == 'M' || command == 'L') ? 2 : command ? 1 : 0;
        if (count == 0) {
            ++i;
            continue;
        }
        if (i + count > tokens.size()) {
            // The text ends inside the operands: the command adds nothing.
            break;
        }
        double n[6];
        for (std::size_t k = 0; k < count; ++k) {
            // Rounded to single precision, the same precision the path scanner reads.
            n[k] = static_cast<float>(ns::stringDoubleValue(tokens[i + k]));
        }
        i += count;
        switch (command) {
        case 'M':
            start = current = {n[0], n[1]};
            // Outside the Resource dialect, further pairs after an M draw lines. "M 0 0 10 0 10
            // 10" gives two lines there, while under Resource each pair just moves the start and
            // nothing is drawn.
            if (!resource) {
                command = 'L';
            }
            break;
        case 'C': {
            const cg::Point to{n[4], n[5]};
            segments.push_back(
                VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint(current, to, {n[0], n[1]}, {n[2], n[3]}));
            current = to;
            break;
        }
        default: {
            const cg::Point to = command == 'L'   ? cg::Point{n[0], n[1]}
                                 : command == 'H' ? cg::Point{n[0], current.y}
                                                  : cg::Point{current.x, n[0]};
            segments.push_back(VoruzaDeviceVectorSegmentLine::lineForStartPoint(current, to));
            current = to;
            break;
        }
        }
    }
    if (!segments.empty()) {
        // At the end of the text a gap of up to 0.01 on each axis still counts as closed, which
        // absorbs small rounding in the coordinates.
        finish(std::abs(current.x - start.x) <= 0.01 && std::abs(current.y - start.y) <= 0.01);
    }
    return shape;
}

void VoruzaDeviceVectorShape::addShapeToCGPath(cg::Path& path) const
{
    for (const auto& p : paths_) {
        p->addPathToCGPath(path);
    }
}

std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceVectorShape::copyWithTransform(const ca::Transform3D& transform) const
{
    std::vector<VoruzaDeviceVectorPathPtr> copies;
    copies.reserve(paths_.size());
    for (const auto& p : paths_) {
        // Every path gives one copy, even when it is empty, so path indexes mean the same in the
        // copy.
        copies.push_back(p->copyWithTransform(transform));
    }
    return shapeWithPaths(std::move(copies));
}

std::string VoruzaDeviceVectorShape::SVGString() const
{
    std::string out;
    for (const auto& p : paths_) {
        out += p->SVGString();
    }
    return out;
}

std::size_t VoruzaDeviceVectorShape::indexForClosestPathToPoint(cg::Point p) const
{
    double best = kFarAway;
    std::size_t index = 0;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const double d = paths_[i]->approximateClosestDistanceToPoint(p);
        // Ties go to the earlier path and an empty path cannot win. The result is 0 for a shape
        // without paths too, which is why the methods taking an index check for a missing path.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

VoruzaDevicePathOffset VoruzaDeviceVectorShape::closestPathOffsetOnPathIndex(std::size_t index, cg::Point toPoint) const
{
    const auto* path = pathAt(index);
    // Like the index methods below, answers a missing path with a neutral value instead of
    // failing: a default offset or point, direction 0, an empty path or no records.
    return path ? path->closestPathOffestToPoint(toPoint) : VoruzaDevicePathOffset{};
}

cg::Point VoruzaDeviceVectorShape::pointOnPathIndex(std::size_t index, VoruzaDevicePathOffset atOffset) const
{
    const auto* path = pathAt(index);
    return path ? path->pointForPathOffset(atOffset) : cg::Point{};
}

long VoruzaDeviceVectorShape::directionOnPathIndex(std::size_t index, VoruzaDevicePathOffset fromPathOffset,
                                                   VoruzaDevicePathOffset toPathOffset) const
{
    const auto* path = pathAt(index);
    return path ? path->directionFromPathOffset(fromPathOffset, toPathOffset) : 0;
}

VoruzaDeviceVectorPathPtr VoruzaDeviceVectorShape::copyPathIndex(std::size_t index,
                                                                 VoruzaDevicePathOffset fromPathOffset,
                                                                 VoruzaDevicePathOffset toPathOffset) const
{
    const auto* path = pathAt(index);
    return path ? path->copyFromPathOffset(fromPathOffset, toPathOffset) : VoruzaDeviceVectorPath::pathWithSegments({});
}

VoruzaDeviceVectorPointData VoruzaDeviceVectorShape::interpolatePathIndex(
    std::size_t index, VoruzaDevicePathOffset fromPathOffset, VoruzaDevicePathOffset toPathOffset,
    double withSegmentLength, double uniformityThreshold, cg::Point previousPoint, std::size_t stride) const
{
    const auto* path = pathAt(index);
    return path ? path->interpolateFromPathOffset(fromPathOffset, toPathOffset, withSegmentLength, uniformityThreshold,
                                                  previousPoint, stride)
                : VoruzaDeviceVectorPointData{};
}

void VoruzaDeviceVectorShape::addIntersectionBumpersForSegment(
    const VoruzaDeviceVectorSegment& segment, std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const
{
    for (const auto& p : paths_) {
        p->addIntersectionBumpersForSegment(segment, toArray);
    }
}

void VoruzaDeviceVectorShape::addIntersectionBumpersForShape(const VoruzaDeviceVectorShape& shape,
                                                             std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const
{
    for (const auto& p : paths_) {
        for (const auto& segment : p->segments()) {
            // Tests each segment of this shape against each one of the other, so the cost grows
            // with the product of the two counts. The recorded segment index counts within a path
            // of the argument, and which path that was is not recorded.
            shape.addIntersectionBumpersForSegment(*segment, toArray);
        }
    }
}

cg::Rect VoruzaDeviceVectorShape::boundingBox() const
{
    cg::Rect box;
    for (const auto& p : paths_) {
        box = unite(box, p->boundingBox());
    }
    return box;
}
