/*
 * Builds the log text of a response in one of two shapes, chosen by whether an error is set. With
 * an error, the data comes from the error's user info and data_ is not printed.
 */
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"

namespace {

std::string utf8Text(const ns::Data& data)
{
    return ns::decodeString(data, ns::StringEncoding::UTF8).value_or(std::string());
}

} // namespace

std::string VoruzaNetworkHTTPResponse::description() const
{
    if (error_) {
        // The stored data may be bytes or text; a value of another kind leaves the text empty.
        const ns::Value& stored = error_->userInfo()->objectForKey(VoruzaNetworkResponseDataKey);
        std::string text;
        if (auto bytes = stored.data())
            text = utf8Text(*bytes);
        else if (auto string = stored.string())
            text = *string;
        // The data is inserted without quotes, so a JSON body nests as an object.
        return ns::format("{ \"status-code\" : %d, \"error\" : { \"code\" : %ld, \"description\" : \"%@\", "
                          "\"data\" : %@ } }",
                          {statusCode_, error_->code(), error_->localizedDescription(), text});
    }
    return ns::format("{ \"status-code\" : %d, \"data\" : %@ }",
                      {statusCode_, data_ ? utf8Text(*data_) : std::string()});
}
