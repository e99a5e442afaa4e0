#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// How and where one output of an image operation is delivered.
class VoruzaImageOutputParameters {
public:
    static std::shared_ptr<VoruzaImageOutputParameters> create()
    {
        return std::make_shared<VoruzaImageOutputParameters>();
    }

    // 1: back inside the answer; 0 (new objects) and 2: stored by the service at `location`.
    long disposition = 0;
    std::optional<std::string> location;
    bool overwrite = false;
    // "image/png", or "image/png; multipart/mixed" for several images in one output.
    std::optional<std::string> mediaRange;
    // The local file or folder that receives a returned output.
    std::optional<std::string> path;
    // One local file per image (text to path), for outputs of several images.
    ns::DictionaryPtr paths;
};

// One image the answer returned: the local file that received it and its MIME type.
struct OutputFileInfo {
    std::string path;
    std::string type;
};
