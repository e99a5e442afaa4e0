/*
 * Turns a Value tree into the bytes of a binary property list and back. The writer flattens the
 * tree into a numbered list of nodes, emits them in that order, then adds a table of their offsets
 * and a trailer. The reader goes the other way: it checks the trailer, starts at the root's number
 * and follows references through the table, recursing into containers. Both sides must agree on
 * big-endian numbers, marker bytes and the order of references. The writer relies on
 * whyNotWritable having passed the tree, so that check has to run first.
 */
#include "platform/foundation/archives/PropertyListFormats.h"

#include "platform/foundation/text/StringEncoding.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ns::plist {

namespace {

// Six zero bytes, the offset width, the reference width, then three 8-byte numbers (object count,
// root index, table offset): 6 + 1 + 1 + 24.
constexpr std::size_t kTrailerSize = 32;

// Callers pass at most 8 bytes, as more would shift the leading ones out. The bytes 01 2C give 1 *
// 256 + 44 = 300.
std::uint64_t readBE(const unsigned char* p, std::size_t n)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Reads one list and is then spent, as the node count and the first problem stay in its members.
// The methods that build a Value assign it only on success, so a refused list leaves the caller's
// value as it was.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size())
    {
    }

    bool read(Value& out, std::string& problem)
    {
        // Header and trailer need 40 bytes between them; with less, the trailer pointer below
        // would land in the header or before the input.
        if (size_ < 8 + kTrailerSize || std::memcmp(p_, "bplist00", 8) != 0)
            return fail(problem, "Not a binary property list");
        const unsigned char* t = p_ + size_ - kTrailerSize;
        offsetSize_ = t[6];
        refSize_ = t[7];
        objectCount_ = readBE(t + 8, 8);
        const std::uint64_t top = readBE(t + 16, 8);
        tableOffset_ = readBE(t + 24, 8);
        const std::uint64_t end = size_ - kTrailerSize;
        // The widths are tested first because the last test divides by offsetSize_. Dividing
        // instead of multiplying keeps a huge count from wrapping: with 10 bytes between table and
        // trailer and 2-byte offsets, a count of 6 is refused since 6 > 5. From here on the whole
        // table is known to lie inside the input.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || objectCount_ == 0 ||
            top >= objectCount_ || tableOffset_ < 8 || tableOffset_ > end ||
            objectCount_ > (end - tableOffset_) / offsetSize_)
            return fail(problem, "Damaged binary property list trailer");
        if (!object(top, out, 0))
            return fail(problem, problem_.empty() ? "Damaged binary property list" : problem_);
        return true;
    }

private:
    static bool fail(std::string& problem, const std::string& why)
    {
        problem = why;
        return false;
    }

    // The first reason stands, so the most precise one survives while the calls unwind.
    bool bad(const char* why)
    {
        if (problem_.empty())
            problem_ = why;
        return false;
    }

    bool offsetOf(std::uint64_t index, std::uint64_t& offset)
    {
        // This bound and the trailer checks keep the table read inside the input. The offset
        // itself must fall after the 8-byte header and before the table, which is why object() can
        // read a marker without asking has().
        if (index >= objectCount_)
            return bad("Object reference out of range");
        offset = readBE(p_ + tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= tableOffset_)
            return bad("Object offset out of range");
        return true;
    }

    // The byte span [at, at + n) must lie inside the object area.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= tableOffset_ && n <= tableOffset_ - at; }

    // The count in a marker's low nibble, or the integer object after it when the nibble is 0xF.
    bool count(std::uint64_t& at, unsigned nibble, std::uint64_t& n)
    {
        // A nibble of 5 means 5 and leaves `at` alone. With 0xF, the bytes 11 01 2C give width 2
        // and n = 300, and `at` moves 3 bytes on, to the content.
        if (nibble != 0xF) {
            n = nibble;
            return true;
        }
        if (!has(at, 1))
            return bad("Truncated object");
        const unsigned marker = p_[at];
        // Only integers of 1, 2, 4 or 8 bytes may give a count; the 16-byte form would not fit in
        // n.
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return bad("Bad object length");
        const std::uint64_t width = std::uint64_t(1) << (marker & 0x0F);
        if (!has(at + 1, width))
            return bad("Truncated object");
        n = readBE(p_ + at + 1, std::size_t(width));
        at += 1 + width;
        return true;
    }

    // The marker's high nibble picks the type and the low one gives a width or a count. Containers
    // come back here for each member, so both limits are enforced at this one point.
    bool object(std::uint64_t index, Value& out, int depth)
    {
        // A reference may name any object, even a container around it, so a cycle ends at this
        // limit.
        if (depth > kMaxDepth)
            return bad("Property list nested too deeply");
        // Counts visits, not distinct objects, because an object named twice is built twice.
        // Thirty arrays that each name the next one twice would otherwise ask for about 2^30
        // values at a depth of only 30.
        if (++nodes_ > kMaxNodes)
            return bad("Property list holds too many values");
        std::uint64_t at = 0;
        if (!offsetOf(index, at))
            return false;
        const unsigned marker = p_[at++];
        const unsigned low = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                out = Value(marker == 0x09);
                return true;
            }
            return bad("Property lists hold no null values");
        case 0x1:
            return integer(at, low, out);
        case 0x2:
            return real(at, low, out);
        case 0x3:
            return date(at, marker, out);
        case 0x4:
            return data(at, low, out);
        case 0x5:
        case 0x6:
            return string(at, marker, low, out);
        case 0xA:
        case 0xD:
            return container(at, marker, low, out, depth);
        default:
            // UIDs belong to keyed archives, sets to no writer of ours.
            return bad("Unsupported object in a property list");
        }
    }

    // An integer of 1 << low bytes; 128 bits hold what fits in 64.
    bool integer(std::uint64_t at, unsigned low, Value& out)
    {
        if (low > 4)
            return bad("Bad integer width");
        const std::uint64_t width = std::uint64_t(1) << low;
        if (!has(at, width))
            return bad("Truncated integer");
        // Widths under 8 bytes are unsigned, so a lone FF is 255 and not -1. The writer gives
        // negative numbers all 8 bytes for this reason.
        if (width < 8) {
            out = Value(static_cast<long long>(readBE(p_ + at, std::size_t(width))));
        } else if (width == 8) {
            out = Value(static_cast<long long>(std::int64_t(readBE(p_ + at, 8))));
        } else {
            // 128 bits: what fits in 64 bits, signed or unsigned.
            const std::uint64_t high = readBE(p_ + at, 8), lowWord = readBE(p_ + at + 8, 8);
            // A zero high word with 2^63 below it gives an unsigned value, with 5 below it a
            // signed 5. A negative number has to be sign-extended, so sixteen FF bytes give -1.
            // Other high words need more than 64 bits.
            if (high == 0 && lowWord > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                out = Value(static_cast<unsigned long long>(lowWord));
            else if ((high == 0 && lowWord <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) ||
                     (high == ~std::uint64_t(0) && (lowWord >> 63)))
                out = Value(static_cast<long long>(std::int64_t(lowWord)));
            else
                return bad("Integer too large");
        }
        return true;
    }

    // A real of 4 or 8 bytes.
    bool real(std::uint64_t at, unsigned low, Value& out)
    {
        if (low != 2 && low != 3)
            return bad("Bad real width");
        const std::uint64_t width = std::uint64_t(1) << low;
        if (!has(at, width))
            return bad("Truncated real");
        const std::uint64_t bits = readBE(p_ + at, std::size_t(width));
        if (width == 4) {
            float f;
            // Narrowed before the copy, since the first 4 bytes of the 64-bit value would be the
            // wrong half on a big-endian machine.
            const std::uint32_t b32 = std::uint32_t(bits);
            std::memcpy(&f, &b32, 4);
            out = Value(double(f));
        } else {
            double d;
            std::memcpy(&d, &bits, 8);
            out = Value(d);
        }
        return true;
    }

    // A date: a finite real of seconds since the reference date.
    bool date(std::uint64_t at, unsigned marker, Value& out)
    {
        // The low nibble 3 means 8 bytes, the one width a date may have, so the marker is compared
        // whole.
        if (marker != 0x33 || !has(at, 8))
            return bad("Bad date");
        const std::uint64_t bits = readBE(p_ + at, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        if (!std::isfinite(d))
            return bad("Bad date");
        out = Value(Date::dateWithTimeIntervalSinceReferenceDate(d));
        return true;
    }

    // Bytes, as many as the count says.
    bool data(std::uint64_t at, unsigned low, Value& out)
    {
        std::uint64_t n = 0;
        if (!count(at, low, n))
            return false;
        if (!has(at, n))
            return bad("Truncated data");
        out = Value(Data(p_ + at, std::size_t(n)));
        return true;
    }

    // An ASCII (taken as UTF-8) or UTF-16 string, refused where it is not valid text.
    bool string(std::uint64_t at, unsigned marker, unsigned low, Value& out)
    {
        std::uint64_t n = 0;
        if (!count(at, low, n))
            return false;
        std::string text;
        if ((marker >> 4) == 0x5) {
            if (!has(at, n))
                return bad("Truncated string");
            text.assign(reinterpret_cast<const char*>(p_ + at), std::size_t(n));
            // What the writers cannot write back is refused here, so nothing read blocks a later save.
            if (!isValidUTF8(text))
                return bad("Property list strings must be UTF-8");
        } else {
            // n counts 16-bit units, not characters. The first test keeps 2 * n from wrapping
            // before has() sees it.
            if (n > tableOffset_ / 2 || !has(at, 2 * n))
                return bad("Truncated string");
            auto utf8 = decodeString(std::string_view(reinterpret_cast<const char*>(p_ + at), 2 * n),
                                     StringEncoding::UTF16BigEndian);
            if (!utf8)
                return bad("Property list strings must be valid UTF-16");
            text = std::move(*utf8);
        }
        out = Value(std::move(text));
        return true;
    }

    // An array or a dictionary, its members read one level deeper.
    bool container(std::uint64_t at, unsigned marker, unsigned low, Value& out, int depth)
    {
        std::uint64_t n = 0;
        if (!count(at, low, n))
            return false;
        const bool dict = (marker >> 4) == 0xD;
        const std::uint64_t refs = dict ? 2 * n : n;
        // The bound on n comes first because a huge n would already have wrapped in 2 * n above.
        // The second test bounds the product refs * refSize_ by division before it is formed.
        if (n > tableOffset_ || refs > tableOffset_ / refSize_ || !has(at, refs * refSize_))
            return bad("Truncated container");
        if (dict) {
            auto d = Dictionary::create();
            // All key references come first, then all values: with n = 2 and 1-byte references the
            // bytes are k0 k1 v0 v1, so entry 1 uses bytes 1 and 3.
            for (std::uint64_t i = 0; i < n; ++i) {
                Value key, item;
                if (!object(readBE(p_ + at + i * refSize_, refSize_), key, depth + 1))
                    return false;
                // A key is read like any other object, so its type has to be tested before the
                // string is dereferenced.
                if (!key.isString())
                    return bad("Dictionary keys must be strings");
                if (!object(readBE(p_ + at + (n + i) * refSize_, refSize_), item, depth + 1))
                    return false;
                d->setObject(std::move(item), *key.string());
            }
            out = Value(d);
        } else {
            auto a = Array::create();
            for (std::uint64_t i = 0; i < n; ++i) {
                Value item;
                if (!object(readBE(p_ + at + i * refSize_, refSize_), item, depth + 1))
                    return false;
                a->addObject(std::move(item));
            }
            out = Value(a);
        }
        return true;
    }

    // Borrowed from the caller's bytes, which must outlive the reader.
    const unsigned char* p_;
    std::size_t size_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    // tableOffset_ is also the end of the object area, the limit has() and offsetOf() test
    // against.
    std::uint64_t objectCount_ = 0, tableOffset_ = 0;
    std::size_t nodes_ = 0;
    std::string problem_;
};

// Writes the low n bytes of v, highest first; n is at most 8, the size of the buffer. 300 with n =
// 2 gives 01 2C, which readBE turns back into 300.
void appendBE(std::string& out, std::uint64_t v, unsigned n)
{
    // One append per number: the writer emits a reference for every child of every container.
    char bytes[8];
    for (unsigned i = 0; i < n; ++i)
        bytes[i] = char((v >> (8 * (n - 1 - i))) & 0xFF);
    out.append(bytes, n);
}

// Only powers of two, because integer markers store the width as one: 70000 needs 3 bytes and gets
// 4.
unsigned widthFor(std::uint64_t v)
{
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFu ? 4 : 8;
}

// Serves one list: nodes_ is never cleared, and its pointers lead into the caller's tree, which
// must not change until write() returns.
class BinaryWriter {
public:
    std::string write(const Value& root)
    {
        // Comes before all else, as the reference width depends on the number of nodes and both
        // estimatedSize() and emit() use that width.
        flatten(root);
        refSize_ = widthFor(nodes_.size());
        std::string out = "bplist00";
        out.reserve(estimatedSize());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(nodes_.size());
        // Offsets are noted in node order, so entry i of the table is where object i starts.
        for (const Node& node : nodes_) {
            offsets.push_back(out.size());
            emit(node, out);
        }
        const std::uint64_t table = out.size();
        // Every offset lies below the table's own, so this width holds them all. A lone true value
        // sits at 8, the table at 9 is the single byte 08, and the list takes 8 + 1 + 1 + 32 = 42
        // bytes.
        const unsigned offsetSize = widthFor(table);
        for (std::uint64_t o : offsets)
            appendBE(out, o, offsetSize);
        out.append(6, '\0');
        out.push_back(char(offsetSize));
        out.push_back(char(refSize_));
        appendBE(out, nodes_.size(), 8);
        // The root's index, 0 because flatten() pushes the root first.
        appendBE(out, 0, 8);
        appendBE(out, table, 8);
        return out;
    }

private:
    // Either value or key is set, never both: a dictionary key has no Value of its own but still
    // needs an object in the output.
    struct Node {
        const Value* value;
        const std::string* key; // set for a dictionary key's string object
        std::vector<std::uint64_t> refs;
    };

    // Takes the next free number, then numbers the members depth first, and returns its number for
    // the parent's refs. The array [true, false] becomes nodes 0, 1 and 2, with refs {1, 2} on
    // node 0. Equal values are not merged.
    std::uint64_t flatten(const Value& value)
    {
        const std::uint64_t index = nodes_.size();
        nodes_.push_back({&value, nullptr, {}});
        if (value.isArray()) {
            std::vector<std::uint64_t> refs;
            for (const auto& item : *value.array())
                refs.push_back(flatten(item));
            // Looked up by index only now, since the recursive calls may have grown the vector and
            // moved its nodes.
            nodes_[index].refs = std::move(refs);
        } else if (value.isDictionary()) {
            std::vector<std::uint64_t> keys, items;
            for (const auto& [key, item] : *value.dictionary()) {
                keys.push_back(nodes_.size());
                nodes_.push_back({nullptr, &key, {}});
                items.push_back(flatten(item));
            }
            // Numbers are handed out key, value, key, value, but the references go out as all
            // keys, then all values: {a: 1, b: 2} as the root gets refs 1 3 2 4.
            keys.insert(keys.end(), items.begin(), items.end());
            nodes_[index].refs = std::move(keys);
        }
        return index;
    }

    // Enough for most lists at once, so the output is not copied as it grows.
    std::size_t estimatedSize() const
    {
        // Only a reservation, so a low guess costs a copy and nothing else. Text counts at its
        // UTF-8 size and data bytes are left out.
        std::size_t size = 64 + nodes_.size() * 9;
        for (const Node& node : nodes_) {
            size += node.refs.size() * refSize_;
            if (node.key)
                size += node.key->size();
            else if (const std::string* text = node.value->string())
                size += text->size();
        }
        return size;
    }

    static void marker(std::string& out, unsigned kind, std::uint64_t n)
    {
        // The nibble 0xF announces a separate count, so 15 already takes the long way: an array of
        // 14 starts with AE, one of 15 with AF 10 0F.
        if (n < 0xF) {
            out.push_back(char((kind << 4) | n));
            return;
        }
        out.push_back(char((kind << 4) | 0xF));
        const unsigned w = widthFor(n);
        out.push_back(char(0x10 | (w == 1 ? 0 : w == 2 ? 1 : w == 4 ? 2 : 3)));
        appendBE(out, n, w);
    }

    static void string(std::string& out, const std::string& text)
    {
        // After the loop the top bit is set if some byte was outside ASCII, so one test picks the
        // form.
        unsigned char high = 0;
        for (unsigned char c : text)
            high |= c;
        if (high < 0x80) {
            marker(out, 0x5, text.size());
            out += text;
            return;
        }
        // Dereferenced untested because checkValue has refused text that is not valid UTF-8. The
        // count below is in 16-bit units: a lone U+00E9 becomes 61 00 E9, and a character beyond
        // U+FFFF counts as two.
        const Data utf16 = *encodeString(text, StringEncoding::UTF16BigEndian);
        marker(out, 0x6, utf16.length() / 2);
        out.append(reinterpret_cast<const char*>(utf16.bytes()), utf16.length());
    }

    void emit(const Node& node, std::string& out) const
    {
        if (node.key) {
            string(out, *node.key);
            return;
        }
        const Value& v = *node.value;
        switch (v.kind()) {
        case Value::Kind::Bool:
            out.push_back(v.boolValue() ? char(0x09) : char(0x08));
            break;
        case Value::Kind::Signed: {
            const std::int64_t i = v.integerValue();
            // Shorter forms read back unsigned, so a negative number takes 8 bytes: -1 is 13 and
            // eight FF bytes, while 200 is 10 C8.
            if (i < 0 || widthFor(std::uint64_t(i)) == 8) {
                out.push_back(char(0x13));
                appendBE(out, std::uint64_t(i), 8);
            } else {
                const unsigned w = widthFor(std::uint64_t(i));
                out.push_back(char(0x10 | (w == 1 ? 0 : w == 2 ? 1 : 2)));
                appendBE(out, std::uint64_t(i), w);
            }
            break;
        }
        case Value::Kind::Unsigned: {
            const std::uint64_t u = v.unsignedValue();
            // Unsigned values within the signed range take the same forms as Signed ones, and so
            // read back as signed.
            if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
                // Beyond a signed 64-bit integer: the 128-bit form, as the platform writes it.
                out.push_back(char(0x14));
                appendBE(out, 0, 8);
                appendBE(out, u, 8);
            } else if (widthFor(u) == 8) {
                out.push_back(char(0x13));
                appendBE(out, u, 8);
            } else {
                const unsigned w = widthFor(u);
                out.push_back(char(0x10 | (w == 1 ? 0 : w == 2 ? 1 : 2)));
                appendBE(out, u, w);
            }
            break;
        }
        case Value::Kind::Real: {
            const double d = v.doubleValue();
            std::uint64_t bits;
            // The bit pattern goes out whole, so negative zero and the infinities survive.
            std::memcpy(&bits, &d, 8);
            out.push_back(char(0x23));
            appendBE(out, bits, 8);
            break;
        }
        case Value::Kind::Date: {
            // Counted from the reference date, the base the reader's date() uses, while the XML
            // form counts from 1970.
            const double d = v.date()->timeIntervalSinceReferenceDate();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            out.push_back(char(0x33));
            appendBE(out, bits, 8);
            break;
        }
        case Value::Kind::String:
            string(out, *v.string());
            break;
        case Value::Kind::Data:
            marker(out, 0x4, v.data()->length());
            out.append(reinterpret_cast<const char*>(v.data()->bytes()), v.data()->length());
            break;
        case Value::Kind::Array:
        case Value::Kind::Dictionary:
            // A dictionary's refs hold keys and values, so its count is half of them: 3 entries
            // have 6 refs and the marker D3.
            marker(out, v.isArray() ? 0xA : 0xD, v.isArray() ? node.refs.size() : node.refs.size() / 2);
            for (std::uint64_t r : node.refs)
                appendBE(out, r, refSize_);
            break;
        case Value::Kind::Null:
        case Value::Kind::Error:
            break; // refused before writing
        }
    }

    std::vector<Node> nodes_;
    unsigned refSize_ = 1;
};

} // namespace

bool readBinary(std::string_view bytes, Value& out, std::string& problem)
{
    return BinaryReader(bytes).read(out, problem);
}

bool writeBinary(const Value& value, std::string& out, std::string& problem)
{
    // Has to come before the writer, which trusts every string to encode and emits no byte at all
    // for null and error values. On refusal `out` keeps its old content.
    problem = whyNotWritable(value, PropertyListFormat::Binary);
    if (!problem.empty())
        return false;
    out = BinaryWriter().write(value);
    return true;
}

} // namespace ns::plist
