#pragma once

#include "platform/foundation/objects/Value.h"

#include <string>

// The version records of the kit's packaged frameworks: each "VoruzaCirraneKit…Resources.bundle" in the
// resources holds a "framework-version.plist" (Name, Version, BuildNumber, Branch, SHA and the exact
// Dependencies it was built against). Frameworks of different builds packaged together raise
// "SDK Version Mismatch".
class VoruzaCirraneKitVersion {
public:
    VoruzaCirraneKitVersion() = delete;

    static constexpr const char* kVersionMismatchException = "SDK Version Mismatch";

    // Public records ("Version" as version.build, "Branch" as branch/SHA, no BuildNumber, SHA or
    // Dependencies), made once.
    static ns::ArrayPtr frameworkVersions();
    // The records of the main bundle's resources, read and validated once.
    static ns::ArrayPtr getSDKVersionDictionariesWithDependencies();

    // The records of the bundles in `resourceFolder`, in listing order, unvalidated. Bundles without a
    // readable record are skipped.
    static ns::ArrayPtr readSDKVersionDictionaries(const std::string& resourceFolder);
    // Raises on the first problem of the set.
    static void validateSDKVersionDictionaries(const ns::ArrayPtr& records);
    // Raises on the first problem of one record and its dependencies among the others.
    static void validateFrameworkAndDependencies(const ns::DictionaryPtr& record,
                                                 const ns::ArrayPtr& withOtherFrameworks);
    // The public form of one record.
    static ns::DictionaryPtr publicRecord(const ns::DictionaryPtr& record);
};
