/*
 * Takes one input through parsing, queries, a write and re-read, and a copy, and stops at the
 * first expectation that fails. The parsed manifest stays the source throughout: its local data
 * feeds the second parse, and its copy takes the binding reset. Failures come back as text, so the
 * caller decides how to report them.
 */
#pragma once

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/fuzz/ComponentPathsFuzz.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzadcx::fuzz {

// Reads arbitrary bytes as a manifest and, when one results, walks every query over it, places its
// components in both storage schemes and writes it back. Nothing may escape; the answer is empty, or what went wrong.
inline std::string readManifest(const std::uint8_t* data, std::size_t size)
{
    try {
        ns::ErrorPtr error;
        auto manifest = VoruzaDCXManifest::createWithData(ns::Data(data, size), &error);
        // Refusing the bytes is a normal outcome as long as an error explains it; a null manifest
        // with no error counts as a failure.
        if (!manifest)
            return error ? std::string() : "no manifest and no error";

        for (const auto& [id, node] : manifest->allChildren()) {
            // The answers are dropped here and in the next loop, since these calls only have to
            // return without throwing or crashing.
            manifest->absoluteIndexOf(*node);
            manifest->childrenOf(*node);
            manifest->componentsOfChild(*node);
            manifest->findParentOfChild(*node);
            manifest->parentPathForDescendantsOf(node.get());
            if (auto path = node->absolutePath())
                manifest->childWithAbsolutePath(*path);
        }
        for (const auto& [id, component] : manifest->allComponents()) {
            manifest->findParentOfComponent(*component);
            if (auto path = component->absolutePath())
                manifest->componentWithAbsolutePath(*path);
            manifest->UCIDOfComponent(*component);
            manifest->sourceHrefOfComponent(*component);
        }
        VoruzaDCXManifest::ComponentList all;
        manifest->componentsDescendedFromParent(*manifest->rootNode(), all);
        manifest->verifyIntegrityWithLogging(false, std::nullopt);
        // The value comes from the input and may be of another type, so it is tested before the
        // string is dereferenced.
        ns::Value modified = manifest->valueForKey("modified");
        if (modified.isString())
            VoruzaDCXManifest::parseDate(*modified.string());

        // What was read writes back, and reads again as the same document.
        ns::Data local = manifest->localData();
        auto again = VoruzaDCXManifest::createWithData(local, &error);
        if (!again)
            return "the written document does not read back";
        // Compares the first written form with the second, not with the input bytes, so input laid
        // out differently from the writer's output is no failure.
        if (!(again->localData() == local))
            return "the document changed on its second trip";
        auto remote = ns::JSONSerialization::JSONObjectWithData(manifest->remoteData());
        if (!remote || !remote->isDictionary() || remote->dictionary()->containsKey("local"))
            return "remote data is not the document without its local section";

        auto copy = manifest->copy();
        // Tested before resetBinding runs, while the copy is still as copy() made it.
        if (!copy || copy->isDirty())
            return "the copy is missing or dirty";
        if (auto problem = checkComponentPaths(manifest); !problem.empty())
            return problem;
        copy->resetBinding();
        copy->verifyIntegrityWithLogging(false, std::nullopt);
        copy->localData();
        return {};
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
}

} // namespace voruzadcx::fuzz
