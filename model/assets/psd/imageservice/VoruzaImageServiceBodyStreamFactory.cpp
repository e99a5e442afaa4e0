#include "model/assets/psd/imageservice/VoruzaImageServiceBodyStreamFactory.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/files/Stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kChunk = 32768;
constexpr const char kCRLF[] = "\r\n";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

ns::ErrorPtr fileError(int errnum, const std::string& path, const std::string& what)
{
    auto info =
        ns::Dictionary::create({{ns::kLocalizedDescriptionKey, what + " " + path + ": " + std::strerror(errnum)},
                                {ns::kFilePathErrorKey, path}});
    return ns::Error::create(ns::kPOSIXErrorDomain, errnum, info);
}

} // namespace

std::shared_ptr<VoruzaImageServiceBodyStreamFactory> VoruzaImageServiceBodyStreamFactory::bodyStreamFactoryWithJSONData(
    const std::string& jsonData, const std::string& withJSONDataCID, const VoruzaImageContentTable& withContentRefDict,
    const std::string& withBoundary, const std::string& withBodyStreamFile, ns::ErrorPtr* withError)
{
    auto factory = std::make_shared<VoruzaImageServiceBodyStreamFactory>(withBodyStreamFile);
    if (!factory->writeContentToBodyStreamFile(jsonData, withJSONDataCID, withContentRefDict, withBoundary,
                                               withError)) {
        std::remove(withBodyStreamFile.c_str());
        return nullptr;
    }
    return factory;
}

bool VoruzaImageServiceBodyStreamFactory::writeContentToBodyStreamFile(const std::string& jsonData,
                                                                       const std::string& cid,
                                                                       const VoruzaImageContentTable& content,
                                                                       const std::string& boundary,
                                                                       ns::ErrorPtr* withError)
{
    // Every upload file is opened before the body is begun, so one that cannot be read fails the request before
    // anything is sent rather than going out as an empty part.
    std::vector<File> sources;
    for (const auto& [contentId, item] : content) {
        std::string path = item && item->path() ? *item->path() : std::string();
        File source(std::fopen(path.c_str(), "rb"));
        if (!source) {
            if (withError)
                *withError = fileError(errno, path, "Could not read the upload file");
            return false;
        }
        sources.push_back(std::move(source));
    }
    File body(std::fopen(filePath_.c_str(), "wb"));
    if (!body) {
        if (withError)
            *withError = fileError(errno, filePath_, "Could not write the request body");
        return false;
    }
    auto failWriting = [&] {
        if (withError)
            *withError = fileError(errno ? errno : EIO, filePath_, "Could not write the request body");
        return false;
    };
    std::int64_t count = 0;
    auto put = [&](const std::string& bytes) {
        if (bytes.empty())
            return true;
        if (std::fwrite(bytes.data(), 1, bytes.size(), body.get()) != bytes.size())
            return false;
        count += std::int64_t(bytes.size());
        return true;
    };
    std::string buffer = "--" + boundary + kCRLF + "Content-ID: <" + cid + ">" + kCRLF +
                         "Content-Type: application/vnd.voruza.image-operation+json" + kCRLF + kCRLF + jsonData + kCRLF;
    std::vector<char> chunk(kChunk);
    for (std::size_t i = 0; i < content.size(); ++i) {
        const auto& [contentId, item] = content[i];
        buffer += "--" + boundary + kCRLF + "Content-ID: <" + contentId + ">" + kCRLF +
                  "Content-Type: " + item->type().value_or("application/octet-stream") + kCRLF + kCRLF;
        if (!put(buffer))
            return failWriting();
        for (;;) {
            std::size_t read = std::fread(chunk.data(), 1, chunk.size(), sources[i].get());
            if (read == 0)
                break;
            if (std::fwrite(chunk.data(), 1, read, body.get()) != read)
                return failWriting();
            count += std::int64_t(read);
        }
        if (std::ferror(sources[i].get())) {
            if (withError)
                *withError = fileError(EIO, *item->path(), "Could not read the upload file");
            return false;
        }
        buffer = kCRLF;
    }
    buffer += "--" + boundary + "--" + kCRLF;
    if (!put(buffer) || std::fflush(body.get()) != 0)
        return failWriting();
    contentLength_ = count;
    return true;
}

std::shared_ptr<ns::InputStream> VoruzaImageServiceBodyStreamFactory::createNewBodyStream()
{
    return ns::InputStream::inputStreamWithFileAtPath(filePath_);
}
