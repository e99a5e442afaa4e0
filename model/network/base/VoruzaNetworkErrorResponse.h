#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>

class VoruzaNetworkHTTPResponse;

// Reads the JSON error body of a failed answer. A caller hands a fresh one to a request under the option
// "ErrorResponseDocument"; the service parses the body of a 400 to 599 answer with it.
class VoruzaNetworkErrorResponse {
public:
    virtual ~VoruzaNetworkErrorResponse() = default;
    static std::shared_ptr<VoruzaNetworkErrorResponse> create()
    {
        return std::make_shared<VoruzaNetworkErrorResponse>();
    }

    // Keeps "reason" and "message" of an object body; any other JSON gives an empty dictionary. A response
    // without a body, or a body that is not JSON, leaves the parser as it was.
    virtual void parseResponse(const VoruzaNetworkHTTPResponse& response);

    // nullptr until a body was parsed.
    const ns::DictionaryPtr& erdDict() const { return erdDict_; }
    // Stores a copy.
    void setErdDict(const ns::DictionaryPtr& dict) { erdDict_ = dict ? dict->deepCopy() : nullptr; }

protected:
    // Sets erdDict to the listed members of `body` when it is an object, else to an empty dictionary.
    void keepMembers(const ns::Value& body, std::initializer_list<const char*> members);

private:
    ns::DictionaryPtr erdDict_;
};

// The photo service's error bodies, which may carry a script guard before their JSON.
class VoruzaNetworkErrorResponsePhoto : public VoruzaNetworkErrorResponse {
public:
    static std::shared_ptr<VoruzaNetworkErrorResponsePhoto> create()
    {
        return std::make_shared<VoruzaNetworkErrorResponsePhoto>();
    }
    // Keeps "description", "errors", "links" and "code".
    void parseResponse(const VoruzaNetworkHTTPResponse& response) override;
};

// The market service's error bodies; the service tells it apart by its class on a 401.
class VoruzaNetworkErrorResponseMarket : public VoruzaNetworkErrorResponse {
public:
    static std::shared_ptr<VoruzaNetworkErrorResponseMarket> create()
    {
        return std::make_shared<VoruzaNetworkErrorResponseMarket>();
    }
};
