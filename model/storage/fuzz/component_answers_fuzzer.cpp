// Component answers as a server may send them: the first byte picks the status, then a header block up to
// an empty line, then the body. Neither reader may crash, throw, or touch the component passed in.
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/VoruzaStorageSessionDCXSupport.h"
#include "model/storage/testing/RecordingDCXDoubles.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const int statuses[] = {200, 201, 204, 202, 404, 409, 412, 500};
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto split = input.find("\r\n\r\n");
    const std::string_view head = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 4);

    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(statuses[data[0] % 8]);
    response->setHeaders(VoruzaNetworkUtils::parseAndDecodeHTTPHeadersFromString(head));
    response->setData(ns::Data::fromString(body));

    voruza::testing::RecordingComponent component(std::string("c1"));
    component.setLength(ns::Value(std::int64_t(data[0])));
    component.writes = 0;
    for (bool immutable : {false, true}) {
        ns::ErrorPtr error;
        auto uploaded = voruza::dcxrequests::componentFromUploadResponse(response, component, immutable,
                                                                         std::string("/dev/null"), &error);
        if ((uploaded == nullptr) == (error == nullptr)) {
            std::abort();
        }
    }
    ns::ErrorPtr error;
    auto copied = voruza::dcxrequests::componentFromServerCopyResponse(response, component, &error);
    if ((copied == nullptr) == (error == nullptr) || component.writes != 0) {
        std::abort();
    }
    return 0;
}
