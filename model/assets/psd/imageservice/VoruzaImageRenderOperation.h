#pragma once

#include "model/assets/psd/imageservice/VoruzaImageOperation.h"

// The answer of a render: each returned image is paired with the PSD layer it shows, so that it lands in the file
// the caller chose for that layer ("image" output parameters' `paths`, keyed by the layer id's text).
class VoruzaImageRenderOperation : public VoruzaImageOperation {
public:
    static std::shared_ptr<VoruzaImageRenderOperation>
    imageOperationWithImageServiceResponseFile(const std::string& path, const VoruzaImageOperation& request,
                                               const std::string& withPath, const ResponsePtr& withResponse,
                                               ns::ErrorPtr* withError);

    // The n-th "cid:" of the document goes with its n-th layerID; unequal counts refuse the answer.
    [[nodiscard]] bool extractDictionaryFromHeaderData(const std::string& text, const ResponsePtr& withResponse,
                                                       const std::string& withOpName, ns::ErrorPtr* withError) override;
    // A returned image without a layer among the paths, or a requested layer without an image, refuses the answer
    // with an error naming them.
    std::optional<std::map<std::string, std::string>>
    assignALocalFilePathToEachContentID(const VoruzaImageOperation& request, ns::ErrorPtr* withError) override;

    // Content id to the text of the layer id.
    std::map<std::string, std::string> layerDict;
};
