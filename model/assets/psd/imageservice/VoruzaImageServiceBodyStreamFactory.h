#pragma once

#include "model/network/VoruzaStorageRequestOperation.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VoruzaStorageResourceItem;

// The content to upload with an operation, in the order the document names it: content id and record (a local
// `path` and its MIME `type`).
using VoruzaImageContentTable = std::vector<std::pair<std::string, std::shared_ptr<VoruzaStorageResourceItem>>>;

// Writes a multipart/related request body once into a file and hands out fresh streams over it, so a resent request
// carries the same bytes and nothing is held whole in memory.
class VoruzaImageServiceBodyStreamFactory : public VoruzaNetworkHTTPBodyStreamFactory {
public:
    // Nil with the file's error when an upload file cannot be read or the body file cannot be written; the body
    // file is then removed.
    static std::shared_ptr<VoruzaImageServiceBodyStreamFactory>
    bodyStreamFactoryWithJSONData(const std::string& jsonData, const std::string& withJSONDataCID,
                                  const VoruzaImageContentTable& withContentRefDict, const std::string& withBoundary,
                                  const std::string& withBodyStreamFile, ns::ErrorPtr* withError);

    std::shared_ptr<ns::InputStream> createNewBodyStream() override;
    std::int64_t getContentLength() override { return contentLength_; }
    const std::string& filePath() const { return filePath_; }

    explicit VoruzaImageServiceBodyStreamFactory(std::string filePath) : filePath_(std::move(filePath)) {}

private:
    [[nodiscard]] bool writeContentToBodyStreamFile(const std::string& jsonData, const std::string& cid,
                                                    const VoruzaImageContentTable& content, const std::string& boundary,
                                                    ns::ErrorPtr* withError);

    std::string filePath_;
    std::int64_t contentLength_ = 0;
};
