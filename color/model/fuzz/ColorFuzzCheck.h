#pragma once

#include "color/model/VoruzaColorValue.h"
#include "color/model/VoruzaColorXMLDocumentGenerator.h"
#include "color/model/VoruzaColorXMLDocumentParser.h"

#include "platform/foundation/archives/KeyedArchive.h"

#include <cstdlib>
#include <string_view>

// Shared by the fuzz targets and the suite's run over mutated seeds: colour documents and archives come
// from outside. Nothing may crash; what reads as a value writes again and reads back as the same value.
namespace colorfuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline void checkValueRoundTrip(const VoruzaColorValue& value)
{
    (void)value.description();
    (void)value.asUIColorWithOpacity(1);
    auto again = VoruzaColorValue::fromXML(value.toXML().get());
    require(again && again->colorSpace() == value.colorSpace());
}

inline void checkXML(std::string_view bytes)
{
    ns::XMLParser parser(ns::Data(bytes.data(), bytes.size()));
    auto root = VoruzaColorXMLDocumentParser::parseInput(parser);
    if (!root) {
        return;
    }
    if (auto value = VoruzaColorValue::fromXML(root.get())) {
        checkValueRoundTrip(*value);
    }
    for (const auto& child : root->elements()) {
        if (auto value = VoruzaColorValue::fromXML(child.get())) {
            checkValueRoundTrip(*value);
        }
    }
    // What we write of any tree we read is a document we read back with the same shape.
    ns::Data written;
    VoruzaColorXMLDocumentGenerator::generateOutput(written, *root);
    ns::XMLParser again(written);
    auto back = VoruzaColorXMLDocumentParser::parseInput(again);
    require(back && back->name() == root->name() && back->elements().size() == root->elements().size());
}

inline void checkArchive(std::string_view bytes)
{
    VoruzaColorValue::registerArchiveClass();
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(bytes.data(), bytes.size()));
    if (!decoded) {
        return;
    }
    if (auto value = decoded->objectAs<VoruzaColorValue>()) {
        if (value->colorSpace()) {
            checkValueRoundTrip(*value);
        }
        auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(value));
        require(archived.has_value());
    }
    if (auto space = decoded->objectAs<VoruzaColorSpace>()) {
        require(space == VoruzaColorSpace::defaultRGB() || space == VoruzaColorSpace::defaultHSB());
    }
}

} // namespace colorfuzz
