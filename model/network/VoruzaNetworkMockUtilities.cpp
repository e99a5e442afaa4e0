#include "model/network/VoruzaNetworkMockUtilities.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"

#include <mutex>

namespace {

std::mutex gBundleMutex;
std::optional<std::string> gBundlePath;

} // namespace

VoruzaNetworkMockUtilities::VoruzaNetworkMockUtilities() : fm_(ns::FileManager::defaultManager()) {}

std::shared_ptr<VoruzaNetworkHTTPResponse> VoruzaNetworkMockUtilities::responseWithStatusCode(
    long statusCode, const std::optional<std::string>& dataString, const ns::DictionaryPtr& headers,
    const ns::ErrorPtr& error, std::optional<std::int64_t> bytesSent, std::optional<std::int64_t> bytesReceived)
{
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(std::int32_t(statusCode));
    if (dataString) {
        response->setData(ns::Data::fromString(*dataString));
    }
    response->setHeaders(headers);
    response->setError(error);
    if (bytesSent) {
        response->setBytesSent(*bytesSent);
    }
    if (bytesReceived) {
        response->setBytesReceived(*bytesReceived);
    }
    return response;
}

std::optional<std::string> VoruzaNetworkMockUtilities::createTemporaryDirectory()
{
    if (tempPath_) {
        return tempPath_;
    }
    const std::string name = ns::format("temp%f", {ns::Date::now().timeIntervalSince1970()});
    const std::string path = ns::path::appendingComponent(fm_->temporaryDirectory(), name);
    if (fm_->createDirectoryAtPath(path, true)) {
        tempPath_ = path;
    }
    return tempPath_;
}

void VoruzaNetworkMockUtilities::setBundlePath(std::string path)
{
    std::lock_guard lock(gBundleMutex);
    gBundlePath = path.empty() ? std::nullopt : std::optional<std::string>(std::move(path));
}

std::string VoruzaNetworkMockUtilities::bundlePath()
{
    {
        std::lock_guard lock(gBundleMutex);
        if (gBundlePath) {
            return *gBundlePath;
        }
    }
    auto bundle = ns::Bundle::mainBundle();
    return bundle ? bundle->bundlePath() : std::string();
}

std::string VoruzaNetworkMockUtilities::adjustLocation(const std::string& relativePath)
{
    return ns::path::appendingComponent(bundlePath(), relativePath);
}

std::string VoruzaNetworkMockUtilities::tempCopyOfTestDocument(const std::string& name, ns::ErrorPtr* withError)
{
    const std::string folder = createTemporaryDirectory().value_or(std::string());
    const std::string source = adjustLocation(ns::path::appendingComponent("TestAssets", name));
    const std::string destination = ns::path::appendingComponent(folder, "test");
    // The path goes back also when the copy failed; `withError` says why.
    (void)fm_->copyItemAtPath(source, destination, withError);
    return destination;
}
