#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class FileManager;
}
class VoruzaNetworkHTTPResponse;

// Makes answers for the mock service's queue and temporary copies of documents kept with it.
class VoruzaNetworkMockUtilities {
public:
    VoruzaNetworkMockUtilities();

    // The text's UTF-8 bytes become the data (none without text).
    static std::shared_ptr<VoruzaNetworkHTTPResponse>
    responseWithStatusCode(long statusCode, const std::optional<std::string>& dataString,
                           const ns::DictionaryPtr& headers, const ns::ErrorPtr& error,
                           std::optional<std::int64_t> bytesSent = std::nullopt,
                           std::optional<std::int64_t> bytesReceived = std::nullopt);

    // Made once ("temp<seconds since 1970>" in the private temporary folder) and kept; none on failure.
    std::optional<std::string> createTemporaryDirectory();
    // `relativePath` inside the folder that holds the mock's documents.
    static std::string adjustLocation(const std::string& relativePath);
    // Copies TestAssets/<name> to "test" in the temporary folder and returns that path, also when the copy
    // failed (then `error` says why).
    std::string tempCopyOfTestDocument(const std::string& name, ns::ErrorPtr* withError);

    // The folder that holds the mock's documents (its TestAssets folder inside); the main bundle's by default.
    static void setBundlePath(std::string path);
    static std::string bundlePath();

    const std::optional<std::string>& tempPath() const { return tempPath_; }

private:
    std::shared_ptr<ns::FileManager> fm_;
    std::optional<std::string> tempPath_;
};
