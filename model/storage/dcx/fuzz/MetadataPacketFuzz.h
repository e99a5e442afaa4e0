#pragma once

#include "model/storage/dcx/VoruzaDCXMetadataIterator.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace voruzadcx::fuzz {

// Reads arbitrary bytes as one packet and, when it parses, walks the getters and the iterator, derives a
// copy, merges the packet with itself, saves it to a temporary file and reads that back. Only the toolkit's
// own errors may escape the editing calls; the answer is empty, or what went wrong.
inline std::string readMetadataPacket(const std::uint8_t* data, std::size_t size)
{
    using Kind = VoruzaDCXXMPMetadata::Kind;
    auto metadata =
        VoruzaDCXXMPMetadata::initFromData(std::string(reinterpret_cast<const char*>(data), size), Kind::Immutable);
    if (!metadata)
        return {};
    // Getters and generic editors raise the toolkit's other errors as invalid arguments, by design.
    std::string problem;
    auto guarded = [&](auto&& call) {
        try {
            call();
        } catch (const ns::InvalidArgumentException& error) {
            if (std::string(error.what()).rfind("XMP error ", 0) != 0)
                problem = std::string("an unexpected invalid argument: ") + error.what();
        }
    };
    try {
        for (const auto& path : {VoruzaDCXMetadataPath::documentId(), VoruzaDCXMetadataPath::instanceId(),
                                 VoruzaDCXMetadataPath::history(), VoruzaDCXMetadataPath::format(),
                                 VoruzaDCXMetadataPath::subject(), VoruzaDCXMetadataPath::creatorTool()}) {
            std::uint64_t options = 0;
            guarded([&] { metadata->getPropertyWithPath(*path, &options); });
            guarded([&] { metadata->getLocalizedPropertyWithPath(*path); });
            guarded([&] { metadata->getPropertyWithPath(*path, kXMP_NS_XML, "lang", &options); });
        }
        guarded([&] { metadata->getLocalizedPropertyWithSchema(kXMP_NS_DC, "title"); });
        guarded([&] { metadata->hasTag("ink"); });
        if (auto walk = VoruzaDCXMetadataIterator::deepIteratorFromXMP(metadata)) {
            while (walk->next()) {
            }
        }

        const std::string before = metadata->serializeAsString();
        auto derived = VoruzaDCXXMPMetadata::initDerivedFrom(*metadata, "converted", std::nullopt, Kind::Mutable);
        auto mine = std::static_pointer_cast<VoruzaDCXXMPMetadata>(metadata->mutableCopy());
        mine->mergeMetadataFrom(metadata, metadata);
        mine->mergeMetadataFrom(derived, nullptr);
        if (!problem.empty())
            return problem;
        mine->addIngredientAndPantry(derived, std::string("a"), std::string("b"), std::string("c"), std::nullopt);
        mine->_appendSavedEvent();
        if (metadata->serializeAsString() != before)
            return "the source of a copy changed with it";

        ns::ErrorPtr error;
        auto file = mine->serializeToTempFile(&error);
        if (!file)
            return "the packet could not be written: " + (error ? error->localizedDescription() : std::string());
        auto again = VoruzaDCXXMPMetadata::initFromFile(*file, Kind::Immutable);
        ::unlink(file->c_str());
        if (!again)
            return "our own packet did not parse back";
        const std::string once = again->serializeAsString();
        auto twice = VoruzaDCXXMPMetadata::initFromData(once, Kind::Immutable);
        if (!twice || twice->serializeAsString() != once)
            return "a packet read back does not write the same again";
    } catch (const XMP_Error&) {
        // The editors and the serialiser hand the toolkit's refusals to their callers.
    }
    return {};
}

} // namespace voruzadcx::fuzz
