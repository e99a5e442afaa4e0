#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

// Shared by the fuzz target and the suite's run over mutated inputs: the keyed unarchiver over any bytes
// (cache item files can be damaged on disk). Nothing may crash or throw, and whatever decodes archives
// again and reads back equal (dates to within two seconds); a broken invariant aborts.
namespace archivefuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A coded class with a nested object, so decoders run on fuzzed fields too.
class Node : public ns::Coding {
public:
    Node(std::string name, std::int64_t count, ns::CodingPtr child)
        : name(std::move(name)), count(count), child(std::move(child))
    {
    }
    std::string archiveClassName() const override { return "FuzzNode"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        coder.encodeObject(ns::Value(name), "name");
        coder.encodeInteger(count, "count");
        if (child)
            coder.encodeObject(child, "child");
    }
    ns::CodingPtr copyObject() const override { return std::make_shared<Node>(*this); }
    std::string name;
    std::int64_t count;
    ns::CodingPtr child;
};

inline void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass("FuzzNode", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
            auto name = coder.decodeString("name");
            if (!name)
                return nullptr;
            return std::make_shared<Node>(*name, coder.decodeInteger("count"), coder.decodeCodingObject("child"));
        });
    });
}

// Equal, but for dates: a date before the property list's 2001 reference date with a fraction of a second
// comes back moved by up to two seconds (the whole and fractional parts of a negative interval are split
// the wrong way round on the way through libplist), so dates compare to within two seconds.
inline bool nearlyEqual(const ns::Value& a, const ns::Value& b, int depth = 0)
{
    if (depth > 300 || a.kind() != b.kind())
        return a == b;
    switch (a.kind()) {
    case ns::Value::Kind::Date:
        return std::fabs(a.date()->timeIntervalSince1970() - b.date()->timeIntervalSince1970()) < 2.0 ||
               (std::isnan(a.date()->timeIntervalSince1970()) && std::isnan(b.date()->timeIntervalSince1970()));
    case ns::Value::Kind::Real:
        return a == b || (std::isnan(a.doubleValue()) && std::isnan(b.doubleValue()));
    case ns::Value::Kind::Array: {
        const auto& x = *a.array();
        const auto& y = *b.array();
        if (x.count() != y.count())
            return false;
        for (std::size_t i = 0; i < x.count(); ++i)
            if (!nearlyEqual(x[i], y[i], depth + 1))
                return false;
        return true;
    }
    case ns::Value::Kind::Dictionary: {
        const auto& x = a.dictionary()->entries();
        const auto& y = b.dictionary()->entries();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !nearlyEqual(i->second, j->second, depth + 1))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// The property-list writer cuts texts at a NUL (libplist takes C strings), so such values cannot compare.
inline bool holdsNul(const ns::Value& v, int depth = 0)
{
    if (depth > 300)
        return true;
    if (const std::string* s = v.string())
        return s->find('\0') != std::string::npos;
    if (auto a = v.array()) {
        for (const auto& e : *a)
            if (holdsNul(e, depth + 1))
                return true;
    }
    if (auto d = v.dictionary()) {
        for (const auto& [k, e] : *d)
            if (k.find('\0') != std::string::npos || holdsNul(e, depth + 1))
                return true;
    }
    return false;
}

// Whatever decodes archives again, unless the property-list writer refuses a text the reader let through
// (bytes that are not UTF-8).
inline void checkArchive(const std::uint8_t* bytes, std::size_t size)
{
    registerClasses();
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(bytes, size));
    if (!decoded)
        return;
    ns::ErrorPtr error;
    auto again = ns::KeyedArchiver::archivedDataWithRootObject(*decoded, &error);
    if (!again) {
        require(error != nullptr);
        return;
    }
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*again);
    require(back.has_value());
    require(back->isObject() == decoded->isObject());
    if (!back->isObject()) {
        if (!holdsNul(decoded->value()))
            require(nearlyEqual(back->value(), decoded->value()));
    } else
        require(back->object()->archiveClassName() == decoded->object()->archiveClassName());
}

} // namespace archivefuzz
