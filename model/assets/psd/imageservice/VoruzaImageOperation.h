#pragma once

#include "model/assets/psd/imageservice/VoruzaImageOutputParameters.h"
#include "model/assets/psd/imageservice/VoruzaImageServiceBodyStreamFactory.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLRequest.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class VoruzaNetworkHTTPResponse;
class VoruzaStorageResourceItem;

// One call of the image service: inputs, options and wanted outputs going out as a JSON operation document (alone,
// or first in a multipart/related body with the files to upload), and the answer's document and images coming back.
// The request side and the answer side are separate objects.
class VoruzaImageOperation {
public:
    using Ptr = std::shared_ptr<VoruzaImageOperation>;
    using ResourcePtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using Resources = std::vector<ResourcePtr>;
    // A file in storage (href), a local file to upload (path and type), a list of those, or an href text.
    using Input = std::variant<ResourcePtr, Resources, std::string>;
    using Output = std::variant<ResourcePtr, Resources>;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    static constexpr std::size_t kMaxPartHeaderBytes = 64 * 1024;

    VoruzaImageOperation() = default;
    virtual ~VoruzaImageOperation() = default;

    ns::DictionaryPtr options;
    ns::DictionaryPtr results;
    std::map<std::string, Input> inputs;
    std::optional<Resources> components;
    std::map<std::string, std::shared_ptr<VoruzaImageOutputParameters>> outputDispositions;
    std::map<std::string, Output> outputs;

    // The POST of the operation to `urlString` resolved against `baseURL`. With files to upload, the body is written
    // into `bodyStreamFile` and the factory is handed back; otherwise the document is the body. Nil with the error
    // when an upload file cannot be read or the body cannot be written (nothing is sent then).
    std::optional<ns::URLRequest>
    createImageServiceRequestWithURLString(const std::string& urlString, const ns::URL& relativeToURL,
                                           std::shared_ptr<VoruzaImageServiceBodyStreamFactory>* withBodyStreamFactory,
                                           const std::string& withBodyStreamFile, double withTimeoutInterval,
                                           ns::ErrorPtr* withError = nullptr);
    // Compact JSON of the document; the files it refers to by "cid:" go into `contentTable`, numbered from 2.
    std::string serializeToJSON(VoruzaImageContentTable* contentTable, const std::string& withCIDPrefix) const;

    // Reads an answer file into a new operation (of the class whose hooks read it); nil with the error. Images go to
    // the request's output paths, each written straight from the file.
    static Ptr imageOperationWithImageServiceResponseFile(const std::string& path, const VoruzaImageOperation& request,
                                                          const std::string& withPath, const ResponsePtr& withResponse,
                                                          ns::ErrorPtr* withError);
    [[nodiscard]] bool initWithJSONResponseData(std::string_view json, ns::ErrorPtr* withError);
    [[nodiscard]] bool readImageServiceResponseFile(const std::string& path, const VoruzaImageOperation& request,
                                                    const std::string& opName, const ResponsePtr& response,
                                                    ns::ErrorPtr* withError);

    // Hooks of the answer reader: what the first part's text says (nothing here), and where each returned
    // content id is written (each "cid:" output of a name the request has parameters for goes to its `path`).
    // False with the error when the text refuses the answer.
    [[nodiscard]] virtual bool extractDictionaryFromHeaderData(const std::string& text, const ResponsePtr& withResponse,
                                                               const std::string& withOpName, ns::ErrorPtr* withError);
    virtual std::optional<std::map<std::string, std::string>>
    assignALocalFilePathToEachContentID(const VoruzaImageOperation& request, ns::ErrorPtr* withError);
    [[nodiscard]] bool fixupOutputResourceItems(const std::map<std::string, OutputFileInfo>& files,
                                                ns::ErrorPtr* withError);

    // The boundary parameter of a multipart content type as RFC 2045 reads it: a token ending at ";" or white space,
    // or a quoted string without its quotes. None when there is not exactly one.
    static std::optional<std::string> boundaryOfContentType(const std::string& contentType);
    // The file a part goes to: the path itself, or inside it when it is a folder, named after the content id with the
    // type's extension. Nil with "Unsupported content type header" for another type.
    static std::optional<std::string>
    getOutputFileFullPathForContentID(const std::string& contentId,
                                      const std::map<std::string, std::string>& withContentIDOutputFileDict,
                                      const std::string& withContentType, const std::string& withOpName,
                                      const ResponsePtr& withResponse, ns::ErrorPtr* withError);
    static std::string genRandString();
    // The host-style name after the "@" of content ids.
    static const std::string& contentIDDomain();

protected:
    // A new operation of that kind that has read the answer file, or none.
    template <class Operation>
    static std::shared_ptr<Operation> readAnswerFile(const std::string& path, const VoruzaImageOperation& request,
                                                     const std::string& withPath, const ResponsePtr& withResponse,
                                                     ns::ErrorPtr* withError)
    {
        auto operation = std::make_shared<Operation>();
        if (!operation->readImageServiceResponseFile(path, request, withPath, withResponse, withError))
            return nullptr;
        return operation;
    }
    static ns::ErrorPtr answerError(const ResponsePtr& response, const std::string& opName, const std::string& details);
};
