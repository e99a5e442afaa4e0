#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

// What the application asks of the brush library's manager. The brush library installs its manager
// with setInstance at start-up; tests install a double.
class BrushesManager {
public:
    virtual ~BrushesManager() = default;

    static std::shared_ptr<BrushesManager> instance() { return slot(); }
    static void setInstance(std::shared_ptr<BrushesManager> manager) { slot() = std::move(manager); }

    // The brush's description ("title", "type", "defaultWidth", "defaultFlow" as texts); empty for a nil
    // or unknown GUID.
    virtual ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid) = 0;
    // Fills `params` with the engine parameters of the brush; callable from a background queue.
    virtual void setParams(const ns::DictionaryPtr& params, const std::string& guid) = 0;

private:
    static std::shared_ptr<BrushesManager>& slot()
    {
        static std::shared_ptr<BrushesManager> manager;
        return manager;
    }
};
