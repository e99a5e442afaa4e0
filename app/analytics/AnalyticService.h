#pragma once

#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"

#include <memory>

#include <optional>
#include <string>

// The application's side of the analytics client: builds the context data and calls the client.
// Main thread.
class AnalyticService {
public:
    static void startDataCollectionWithProductVersion(const std::string& productVersion,
                                                      const std::string& appNameSpace, const std::string& imsClientId);
    static void setOptIn(bool optIn);
    static bool optIn();

    static void trackStateWithId(const std::string& stateId, const ns::DictionaryPtr& contextData = nullptr);
    static void trackActionWithId(const std::string& actionId, const ns::DictionaryPtr& contextData = nullptr);
    static void trackWorkflow(const std::string& type, const std::string& action,
                              const std::optional<std::string>& name, const std::optional<std::string>& area,
                              const ns::DictionaryPtr& contextData = nullptr);

    // Whether the application is in the foreground; actions sent otherwise use the background variant.
    static bool applicationIsActive();

    ~AnalyticService();

private:
    template <class> friend struct ns::testing::SharedInstance;
    struct State;

    AnalyticService();
    // What the calls keep between them, made on first use; a test starts afresh by dropping it.
    static ns::SharedSlot<AnalyticService>& sharedSlot();
    static State& state();

    std::unique_ptr<State> state_;
};
