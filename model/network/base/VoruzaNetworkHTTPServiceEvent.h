#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ns {
class URLRequest;
}
class VoruzaNetworkHTTPResponse;

// One attempt of a request (request and response, times, sizes) as the service hands it to an event
// recorder. Numbers are kept as decimal texts; an absent field is nullopt.
class VoruzaNetworkHTTPServiceEvent {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<VoruzaNetworkHTTPServiceEvent> create()
    {
        return std::make_shared<VoruzaNetworkHTTPServiceEvent>();
    }

    // Takes the URL's absolute text and the method.
    void recordRequest(const ns::URLRequest& request);
    // Takes the status and the byte counts.
    void recordResponse(const VoruzaNetworkHTTPResponse& response);

    // "-0{0,2}(\d{2})-0{0,2}(\d{2})\s" becomes "-$1-$2 ": up to two extra leading zeros before the
    // month and the day go; a well-formed timestamp comes back unchanged.
    static std::string removeZerosFromTimestamp(const std::string& timestamp);

    const Text& id() const { return id_; }
    void setId(Text value) { id_ = std::move(value); }
    const Text& originalId() const { return originalId_; }
    void setOriginalId(Text value) { originalId_ = std::move(value); }
    const Text& operationId() const { return operationId_; }
    void setOperationId(Text value) { operationId_ = std::move(value); }
    const Text& httpVerb() const { return httpVerb_; }
    void setHttpVerb(Text value) { httpVerb_ = std::move(value); }
    const Text& httpStatus() const { return httpStatus_; }
    void setHttpStatus(Text value) { httpStatus_ = std::move(value); }
    const Text& url() const { return url_; }
    void setUrl(Text value) { url_ = std::move(value); }
    const Text& bytesSent() const { return bytesSent_; }
    void setBytesSent(Text value) { bytesSent_ = std::move(value); }
    const Text& bytesReceived() const { return bytesReceived_; }
    void setBytesReceived(Text value) { bytesReceived_ = std::move(value); }
    const Text& sendStartTime() const { return sendStartTime_; }
    // Stored with the zeros of a badly padded month or day removed.
    void setSendStartTime(Text value);
    const Text& receiveEndTime() const { return receiveEndTime_; }
    // Stored with the zeros of a badly padded month or day removed.
    void setReceiveEndTime(Text value);
    const Text& networkType() const { return networkType_; }
    void setNetworkType(Text value) { networkType_ = std::move(value); }
    const Text& application() const { return application_; }
    void setApplication(Text value) { application_ = std::move(value); }

private:
    Text id_;
    Text originalId_;
    Text operationId_ = std::string("Not available");
    Text httpVerb_;
    Text httpStatus_;
    Text url_;
    Text bytesSent_;
    Text bytesReceived_;
    Text sendStartTime_;
    Text receiveEndTime_;
    Text networkType_;
    Text application_;
};
