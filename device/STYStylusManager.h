#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <utility>

// What the application keeps of the stylus manager: its settings in dictionary form. The pen-device kit
// installs the manager at start-up; tests install a double.
class STYStylusManager {
public:
    virtual ~STYStylusManager() = default;

    static std::shared_ptr<STYStylusManager> instance() { return slot(); }
    static void setInstance(std::shared_ptr<STYStylusManager> manager) { slot() = std::move(manager); }

    // "enablePalmRejectionIfSupported" (boolean), "stylusPressCountData" (dictionary) and
    // "shouldConnectToFirstAvailableStylus" (boolean).
    virtual ns::DictionaryPtr toDictionary() const = 0;
    // Sets each setting whose key is present; absent keys leave it unchanged.
    virtual void fromDictionary(const ns::DictionaryPtr& dictionary) = 0;

private:
    static std::shared_ptr<STYStylusManager>& slot()
    {
        static std::shared_ptr<STYStylusManager> manager;
        return manager;
    }
};
