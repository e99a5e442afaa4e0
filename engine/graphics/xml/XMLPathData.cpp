/*
 * Turns curves into attribute text and back, in a readable form of commands and numbers or as
 * "(base64)" records holding the raw float bits. Writing enters through the two stream operators,
 * reading through the two value classes, which choose the form by its prefix. One writer template
 * and one parser template hold the text grammar; producers and consumers supply the point type,
 * the number of components and the affinity. The affinity acts on text paths alone, so binary
 * records come back with the bits that were written. Readers append curves to the target, and a
 * throw leaves there what was read before it.
 */
#include "engine/graphics/xml/XMLPathData.h"

#include "engine/base/text/Base64Decoder.h"
#include "engine/base/text/Base64Encoder.h"
#include "engine/base/streams/MemorySink.h"
#include "engine/graphics/xml/XMLNumbers.h"
#include "engine/graphics/xml/XMLStream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace graphics::xml {

namespace {

constexpr char kBinaryMark[] = "(base64)";
// The terminator is left out, which makes this 8, so the mark compares as a prefix and text plus
// this length is the first record.
constexpr std::size_t kBinaryMarkLength = sizeof kBinaryMark - 1;
// A thread keeps the buffer of its longest curve read so far up to this many points.
constexpr std::size_t kKeptBufferPoints = 1 << 16;

[[noreturn]] void unexpected()
{
    throw std::logic_error("Unexpected path data");
}

// Keeps the encoder's end-of-record flush from reaching the file.
class NoFlush : public base::Sink {
public:
    explicit NoFlush(base::Sink& next) : next_(next) {}
    void write(const unsigned char* begin, const unsigned char* end) override { next_.write(begin, end); }
    void flush() override {}

private:
    base::Sink& next_;
};

// One record is the degree, a comma, the encoded points and ";". Each float goes out lowest byte
// first whatever the host's byte order: 1.0f has the bits 0x3F800000 and gives 00 00 80 3F. No
// point count is stored; the reader derives it from the number of bytes.
template <int N> void writeBinary(Stream& stream, int degree, const std::vector<geom::Vector<N, float>>& points)
{
    stream << degree << ",";
    NoFlush target(stream);
    base::Base64Encoder encoder(&target);
    unsigned char bytes[4 * N];
    for (const auto& p : points) {
        for (int i = 0; i < N; ++i) {
            const auto bits = std::bit_cast<std::uint32_t>(p.c[i]);
            for (int k = 0; k < 4; ++k) {
                bytes[4 * i + k] = static_cast<unsigned char>(bits >> (8 * k));
            }
        }
        encoder.write(bytes, bytes + sizeof bytes);
    }
    // Base64 works in groups of three bytes and a 2D point has eight, so the last group can be
    // partial. It has to be out before the ";" that ends the record.
    encoder.flush();
    stream << ";";
}

// The member pointer picks where the points go, so paths and sample data share this reader.
// Records are appended one by one, and a bad one throws with the earlier ones already in place.
template <int N, class CurveT>
void parseBinary(const char* text, std::vector<CurveT>& curves, std::vector<geom::Vector<N, float>> CurveT::*points)
{
    const char* p = text;
    // One curve per ";"-separated piece.
    curves.reserve(curves.size() + 1 + std::size_t(std::count(p, p + std::strlen(p), ';')));
    while (*p) {
        char* end = nullptr;
        const long degree = std::strtol(p, &end, 10);
        // strtol yields 0 where it finds no digits, so an empty piece between two separators is
        // refused as well.
        if (degree != 1 && degree != 3) {
            unexpected();
        }
        const char* stop = std::strchr(end, ';');
        // The last record may come without its ";" and then runs to the end of the text.
        if (!stop) {
            stop = end + std::strlen(end);
        }
        base::MemorySink bytes;
        base::Base64Decoder decoder(&bytes);
        decoder.write(reinterpret_cast<const unsigned char*>(end), reinterpret_cast<const unsigned char*>(stop));
        decoder.flush();
        const std::size_t n = bytes.size() / (4 * N);
        // A curve of degree d has 1 + d * k points: at degree 3, 4 or 7 points pass, while 5 leave
        // a remainder of 1 and throw. The test of n keeps n - 1 from wrapping; a record without
        // points gives an empty curve.
        if (n > 0 && (n - 1) % std::size_t(degree) != 0) {
            unexpected();
        }
        CurveT curve;
        curve.degree = int(degree);
        auto& out = curve.*points;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int c = 0; c < N; ++c) {
                const unsigned char* b = bytes.ptr() + (i * N + std::size_t(c)) * 4;
                // Puts the bytes together in the order writeBinary took them apart, again
                // independent of the host.
                const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                           std::uint32_t(b[3]) << 24;
                out[i].c[c] = std::bit_cast<float>(bits);
            }
        }
        curves.push_back(std::move(curve));
        // At the terminator p stays where it is, which ends the loop; otherwise it steps over the
        // separator.
        p = *stop ? stop + 1 : stop;
    }
}

// parseFloat, inlined into the reading loop.
[[gnu::always_inline]] inline float readFloat(const char* text, char** end)
{
    float value = 0;
    // A null stop hands the same text to the full parser. Callers recognise a missing number by
    // the end being equal to the start.
    const char* stop = base::numbers_detail::readShortDecimal(text, value);
    if (!stop)
        stop = base::numbers_detail::parseFloatInFull(text, value);
    *end = const_cast<char*>(stop);
    return value;
}

bool isBinary(const char* text)
{
    return std::strncmp(text, kBinaryMark, kBinaryMarkLength) == 0;
}

} // namespace

char* PathProducer::append(char* out, const Point& point) const
{
    const Point p = affinity_.transform(point);
    // formatFloat answers the length it wrote. The terminator it leaves is overwritten by the
    // blank here.
    out += formatFloat(out, p.c[0]);
    *out++ = ' ';
    return out + formatFloat(out, p.c[1]);
}

char* PathDataProducer::append(char* out, const Point& p) const
{
    out += formatFloat(out, p.c[0]);
    // Components beyond the dimension are not written, so a point of dimension 2 loses its third
    // value in the text form.
    for (int c = 1; c < components_; ++c) {
        *out++ = ' ';
        out += formatFloat(out, p.c[c]);
    }
    return out;
}

template <class Producer>
void PathDataWriter<Producer>::write(Stream& stream, const typename Producer::Point* points, std::size_t count,
                                     char command)
{
    // A curve without points leaves no trace in the text form, whereas the binary form keeps a
    // record for it.
    if (count == 0) {
        return;
    }
    // Formatted in place in a buffered stream's own buffer, else here and handed on; in chunks either way.
    constexpr std::size_t kChunk = 4096;
    char local[kChunk];
    const auto chunk = [&] {
        // Null when the stream's whole buffer is smaller than a chunk; the local array serves
        // then.
        char* room = stream.room(kChunk);
        return room ? room : local;
    };
    const auto hand = [&](char* begin, char* end) {
        if (begin == local)
            stream.write(local, std::size_t(end - local));
        else
            stream.advance(end);
    };
    char* begin = chunk();
    // The last position from which a separator and a point of full length still fit. For 2D points
    // this is 4096 - 66 - 1 = 4029, leaving 67 characters.
    char* last = begin + kChunk - Producer::kPointLength - 1;
    char* at = begin;
    *at++ = 'M';
    at = producer_.append(at, points[0]);
    for (std::size_t i = 1; i < count; ++i) {
        if (at > last) {
            hand(begin, at);
            // Handing over moves the stream's position, so the old pointers are spent and both the
            // start and the limit must be taken anew.
            begin = chunk();
            last = begin + kChunk - Producer::kPointLength - 1;
            at = begin;
        }
        *at++ = i == 1 ? command : ' ';
        // The command letter stands only before the second point, as in "M0 0L1 1 2 2"; the parser
        // repeats a command until it meets another letter.
        at = producer_.append(at, points[i]);
    }
    hand(begin, at);
}

// The template's body is in this file, so a further producer type needs its own instantiation
// here.
template class PathDataWriter<PathProducer>;
template class PathDataWriter<PathDataProducer>;

Stream& operator<<(Stream& stream, const const_path& value)
{
    if (value.binary) {
        stream << kBinaryMark;
        for (const auto& curve : value.path) {
            writeBinary(stream, curve.degree, curve.points);
        }
        return stream;
    }
    PathProducer producer(value.affinity);
    PathDataWriter<PathProducer> writer(producer);
    for (const auto& curve : value.path) {
        // Every degree other than 1 is written as "C". Curves need no separator, since the next
        // "M" ends the one before.
        writer.write(stream, curve.points.data(), curve.points.size(), curve.degree == 1 ? 'L' : 'C');
    }
    return stream;
}

Stream& operator<<(Stream& stream, const const_pathdata& value)
{
    if (value.binary) {
        stream << kBinaryMark;
        for (const auto& curve : value.data.curves) {
            // Sample points have three components in storage, so a binary point takes 12 bytes
            // whatever the dimension. The dimension itself is not recorded; the reader gets it
            // from its caller.
            writeBinary(stream, curve.degree, curve.values);
        }
        return stream;
    }
    PathDataProducer producer(value.data.dimension);
    PathDataWriter<PathDataProducer> writer(producer);
    for (const auto& curve : value.data.curves) {
        writer.write(stream, curve.values.data(), curve.values.size(), curve.degree == 1 ? 'L' : 'C');
    }
    return stream;
}

// Inlined into the reading loop, so that the cursor stays in a register rather than going through memory
// between one number and the next.
[[gnu::always_inline]] inline PathConsumer::Point PathConsumer::parsePoint(const char*& cursor) const
{
    char* end = nullptr;
    Point p{0, 0};
    p.c[0] = readFloat(cursor, &end);
    // A missing first coordinate counts as 0 and the cursor stays put, so ",5" reads as (0, 5)
    // before the affinity. A missing second one throws.
    if (end == cursor) {
        p.c[0] = 0;
    }
    cursor = end;
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r') || *cursor == ',') {
        ++cursor;
    }
    p.c[1] = readFloat(cursor, &end);
    if (end == cursor) {
        throw std::logic_error("Invalid point data");
    }
    cursor = end;
    return affinity_.transform(p);
}

// The curve starts as lines and turns cubic only when the parser meets a "C". The reference holds
// until the next call, which may move the curves.
shapes::Curve& PathConsumer::beginCurve()
{
    path_.emplace_back();
    path_.back().degree = 1;
    return path_.back();
}

// Goes over the whole path, including curves that were there before this read. The number of
// points does not change, so the curves keep their degree's layout.
void PathConsumer::sanitize()
{
    const auto bad = [](const Point& p) { return std::isnan(p.c[0]) || std::isnan(p.c[1]); };
    for (auto& curve : path_) {
        auto& pts = curve.points;
        const std::size_t n = pts.size();
        std::size_t i = 0;
        while (i < n) {
            if (!bad(pts[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && bad(pts[j])) {
                ++j;
            }
            // Points i .. j-1 are a run.
            if (i == 0 && j == n) {
                // With no valid neighbour, the points become the plain origin, without the
                // affinity.
                for (auto& p : pts) {
                    p = Point{0, 0};
                }
            } else if (i == 0) {
                for (std::size_t k = i; k < j; ++k)
                    pts[k] = pts[j];
            } else if (j == n) {
                for (std::size_t k = i; k < j; ++k)
                    pts[k] = pts[i - 1];
            } else {
                const Point a = pts[i - 1], b = pts[j];
                // The gap is split evenly: between (0, 0) and (3, 3) a run of two gives runs = 3,
                // and the points become (1, 1) and (2, 2).
                const float runs = float(j - i + 1);
                for (std::size_t k = i; k < j; ++k) {
                    pts[k] = a + (b - a) * (float(k - i + 1) / runs);
                }
            }
            i = j;
        }
    }
}

[[gnu::always_inline]] inline PathDataConsumer::Point PathDataConsumer::parsePoint(const char*& cursor) const
{
    // Components past the dimension stay 0: "5 7" in dimension 2 gives (5, 7, 0).
    Point p{0, 0, 0};
    for (int c = 0; c < dimension_; ++c) {
        char* end = nullptr;
        p.c[c] = readFloat(cursor, &end);
        if (end == cursor) {
            throw std::logic_error("Invalid attribute data");
        }
        cursor = end;
    }
    return p;
}

shapes::CurveData& PathDataConsumer::beginCurve()
{
    data_.curves.emplace_back();
    data_.curves.back().degree = 1;
    return data_.curves.back();
}

namespace {

// Skips white space as the "C" locale has it, then takes a command letter if one follows; the end of the text
// is the command '\0'.
[[gnu::always_inline]] inline void advance(const char*& cursor, char& command)
{
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r')) {
        ++cursor;
    }
    const char c = *cursor;
    // With no letter here the command stays as it was, which is how one letter serves many points.
    if (c == 'C' || c == 'L' || c == 'M' || c == 'Z') {
        command = c;
        ++cursor;
    } else if (c == '\0') {
        command = '\0';
    }
}

} // namespace

template <class Consumer> void PathDataParser<Consumer>::parse(const char* text)
{
    // Local, not members: the loop keeps them in registers.
    const char* cursor = text;
    char command = 0;
    advance(cursor, command);
    // Text that does not open with "M", empty text included, adds no curve and does not throw.
    if (command != 'M') {
        return;
    }
    // Each curve is read into a buffer kept for the thread and then copied once at its size, rather than grown
    // by doubling in place (several copies and a page's worth of slack per curve on a large page).
    using Points = std::vector<typename Consumer::Point>;
    // One buffer per thread and consumer type. Each curve relies on finding it empty.
    static thread_local Points buffer;
    struct StoreCurve {
        Points& points;
        Points& read;
        // Runs at the end of each round, on return and on a throw, so the points read so far are
        // stored and the buffer is empty again. It also runs before the next beginCurve, while the
        // curve's reference is still good.
        ~StoreCurve()
        {
            points.assign(read.begin(), read.end());
            read.clear();
            if (read.capacity() > kKeptBufferPoints) {
                Points().swap(read);
            }
        }
    };
    const Consumer& consumer = consumer_;
    for (;;) {
        auto& curve = consumer_.beginCurve();
        const StoreCurve store{Consumer::points(curve), buffer};
        auto& points = buffer;
        points.push_back(consumer.parsePoint(cursor));
        // Points that follow the first without a letter are lines: "M0 0 1 1" reads like "M0 0L1
        // 1".
        command = 'L';
        advance(cursor, command);
        while (command == 'L') {
            points.push_back(consumer.parsePoint(cursor));
            advance(cursor, command);
        }
        if (command == 'C') {
            // Each line so far becomes a straight cubic segment P, Q, Q, in place from the back: point i moves to
            // 3i, never over a point still to be read.
            const std::size_t lines = points.size();
            points.resize(1 + 3 * (lines - 1));
            // Points A, B, C become A, A, B, B, B, C, C. The copies are needed: at i = 1 the first
            // write lands on points[1], which is also the segment's end. A lone point skips the
            // loop.
            for (std::size_t i = lines - 1; i >= 1; --i) {
                const auto from = points[i - 1];
                const auto to = points[i];
                points[3 * i - 2] = from;
                points[3 * i - 1] = to;
                points[3 * i] = to;
            }
            curve.degree = 3;
            while (command == 'L' || command == 'C') {
                // Once cubic, the curve stays so, and a later line is stored as P, Q, Q to keep
                // the count at 1 + 3k.
                if (command == 'L') {
                    const auto last = points.back();
                    const auto p = consumer.parsePoint(cursor);
                    points.push_back(last);
                    points.push_back(p);
                    points.push_back(p);
                } else {
                    for (int k = 0; k < 3; ++k) {
                        points.push_back(consumer.parsePoint(cursor));
                    }
                }
                advance(cursor, command);
            }
        }
        // Adds no point and leaves no mark on the curve. Only "M" or the end may follow; with
        // anything else the command remains "Z" or becomes another letter, and the check below
        // throws.
        if (command == 'Z') {
            advance(cursor, command);
        }
        if (command == '\0') {
            return;
        }
        if (command != 'M') {
            unexpected();
        }
    }
}

template class PathDataParser<PathConsumer>;
template class PathDataParser<PathDataConsumer>;

// Skips the mark without looking at it, so callers check with isBinary first.
void parseBase64Curves(const char* text, shapes::Path& path)
{
    parseBinary<2>(text + kBinaryMarkLength, path, &shapes::Curve::points);
}

void parseBase64Curves(const char* text, shapes::PathData& data)
{
    parseBinary<3>(text + kBinaryMarkLength, data.curves, &shapes::CurveData::values);
}

void PathValue::parse(shapes::Path& path, const geom::Affinity<float>& affinity) const
{
    if (!text_) {
        return;
    }
    if (isBinary(text_)) {
        parseBase64Curves(text_, path);
        return;
    }
    PathConsumer consumer(path, affinity);
    PathDataParser<PathConsumer>(consumer).parse(text_);
    // Reached only when the text was read without a throw; binary paths return earlier and keep
    // their values as stored.
    consumer.sanitize();
}

void PathDataValue::parse(shapes::PathData& data, int dimension) const
{
    // Sample points hold three components; other dimensions are no data of ours.
    if (dimension < 1 || dimension > 3) {
        throw std::logic_error("Invalid Sample Data");
    }
    // Set ahead of the null check, so a missing attribute still records the dimension.
    data.dimension = dimension;
    if (!text_) {
        return;
    }
    if (isBinary(text_)) {
        parseBase64Curves(text_, data);
        return;
    }
    PathDataConsumer consumer(data, dimension);
    PathDataParser<PathDataConsumer>(consumer).parse(text_);
}

} // namespace graphics::xml
