/*
 * Fills the text fields of an event from a request, a response and two timestamps. Both time
 * setters pass their value through removeZerosFromTimestamp, and nullopt clears the field.
 */
#include "model/network/base/VoruzaNetworkHTTPServiceEvent.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/net/URLRequest.h"

void VoruzaNetworkHTTPServiceEvent::recordRequest(const ns::URLRequest& request)
{
    url_ = request.url().absoluteString();
    httpVerb_ = request.HTTPMethod();
}

void VoruzaNetworkHTTPServiceEvent::recordResponse(const VoruzaNetworkHTTPResponse& response)
{
    httpStatus_ = std::to_string(long(response.statusCode()));
    bytesReceived_ = std::to_string(static_cast<long long>(response.bytesReceived()));
    bytesSent_ = std::to_string(static_cast<long long>(response.bytesSent()));
}

std::string VoruzaNetworkHTTPServiceEvent::removeZerosFromTimestamp(const std::string& timestamp)
{
    // "2020-0010-0005 12:00" becomes "2020-10-05 12:00". In "-05-" the optional zeros match
    // nothing, because the group needs both digits. The day must be followed by whitespace, or the
    // text stays as it is.
    static const auto padding = ns::RegularExpression::create("-0{0,2}(\\d{2})-0{0,2}(\\d{2})\\s");
    return padding->stringByReplacingMatchesInString(timestamp, "-$1-$2 ");
}

void VoruzaNetworkHTTPServiceEvent::setSendStartTime(Text value)
{
    sendStartTime_ = value ? Text(removeZerosFromTimestamp(*value)) : std::nullopt;
}

void VoruzaNetworkHTTPServiceEvent::setReceiveEndTime(Text value)
{
    receiveEndTime_ = value ? Text(removeZerosFromTimestamp(*value)) : std::nullopt;
}
