/*
 * Orders image renditions by pixel size and carries them through a keyed archive. encodeWithCoder
 * and the decoder that registerArchiveClass installs share the class name, the three keys and the
 * size's text form, so a change to one needs the same change in the other.
 */
#include "publish/base/parts/VoruzaPublishImageRef.h"

#include <cmath>
#include <cstdio>

namespace {
// The single-precision machine epsilon.
constexpr double kTolerance = 1.1920928955078125e-07;
} // namespace

VoruzaPublishOrdering VoruzaPublishImageRef::compare(const VoruzaPublishImageRef& other) const
{
    // Widths closer than the tolerance count as equal and leave the decision to the height: 404 x
    // 316 against 404 x 200 gives Descending.
    if (std::fabs(size.width - other.size.width) >= kTolerance)
        return size.width < other.size.width ? VoruzaPublishOrdering::Ascending : VoruzaPublishOrdering::Descending;
    if (std::fabs(size.height - other.size.height) >= kTolerance)
        return size.height < other.size.height ? VoruzaPublishOrdering::Ascending : VoruzaPublishOrdering::Descending;
    return VoruzaPublishOrdering::Same;
}

void VoruzaPublishImageRef::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // An absent name or path writes no key; the size is written in every case.
    if (name)
        coder.encodeObject(ns::Value(*name), "name");
    if (path)
        coder.encodeObject(ns::Value(*path), "path");
    // A size as the platform writes one: "{w, h}".
    coder.encodeObject(
        ns::Value("{" + ns::Value(size.width).description() + ", " + ns::Value(size.height).description() + "}"),
        "size");
}

void VoruzaPublishImageRef::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishImageRef", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto ref = std::make_shared<VoruzaPublishImageRef>();
        ref->name = coder.decodeString("name");
        ref->path = coder.decodeString("path");
        if (auto text = coder.decodeString("size")) {
            double w = 0, h = 0;
            // Both numbers must parse, otherwise the size keeps its default.
            if (std::sscanf(text->c_str(), "{%lf, %lf}", &w, &h) == 2)
                ref->size = {w, h};
        }
        return ref;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishImageRef::copyObject() const
{
    return std::make_shared<VoruzaPublishImageRef>(*this);
}
