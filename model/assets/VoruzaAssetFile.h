#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <string>

// A file of the user's cloud storage whose renditions can be fetched. Blocks are called on the main queue;
// exactly one of completion, cancellation and error ends a request.
class VoruzaAssetFile {
public:
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const ns::Data& data)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    virtual ~VoruzaAssetFile() = default;

    virtual std::string name() const = 0;
    // A null progress block asks for no progress.
    virtual void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                                      CompletionBlock onCompletion, CancellationBlock onCancellation,
                                      ErrorBlock onError) = 0;
};
