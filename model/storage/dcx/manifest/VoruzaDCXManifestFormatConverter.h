#pragma once

#include "platform/foundation/objects/Value.h"

#include <string>
#include <unordered_map>

// Brings documents of format versions 0 to 4 up to the current one, in place, one step after the other.
class VoruzaDCXManifestFormatConverter {
public:
    VoruzaDCXManifestFormatConverter() = delete;

    // Only a version-0 document without "_links" fails (error 3, no details); it is left partly changed.
    [[nodiscard]] static bool updateManifestDictionary(const ns::DictionaryPtr& manifest, unsigned long fromVersion,
                                                       ns::ErrorPtr* withError = nullptr);

    [[nodiscard]] static bool updateManifestDictionaryToVersion1(const ns::DictionaryPtr& manifest,
                                                                 ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool updateManifestDictionaryToVersion2(const ns::DictionaryPtr& manifest,
                                                                 ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool updateManifestDictionaryToVersion3(const ns::DictionaryPtr& manifest,
                                                                 ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool updateManifestDictionaryToVersion4(const ns::DictionaryPtr& manifest,
                                                                 ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool updateManifestDictionaryToVersion5(const ns::DictionaryPtr& manifest,
                                                                 ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool updateLocalDataInManifestDictionaryToVersion1(const ns::DictionaryPtr& manifest,
                                                                            ns::ErrorPtr* withError = nullptr);

    // The walks: every component of the node, then every child, depth first.
    [[nodiscard]] static bool recursiveUpdateComponentsToVersion2(const ns::DictionaryPtr& node,
                                                                  ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool recursiveUpdateComponentsToVersion3(const ns::DictionaryPtr& node,
                                                                  ns::ErrorPtr* withError = nullptr);
    [[nodiscard]] static bool recursiveUpdateComponentsToVersion4(const ns::DictionaryPtr& node,
                                                                  ns::ErrorPtr* withError = nullptr);
    // Answers the map being filled in, or nil.
    static ns::DictionaryPtr recursiveUpdateComponentsToVersion5(const ns::DictionaryPtr& node,
                                                                 const ns::DictionaryPtr& lookup,
                                                                 ns::ErrorPtr* withError = nullptr);

    // Old composite types to the ones of version 4.
    static const std::unordered_map<std::string, std::string>& DCXTypeMapperToVersion4();
};
