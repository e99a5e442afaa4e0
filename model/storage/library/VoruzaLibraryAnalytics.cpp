#include "model/storage/library/VoruzaLibraryAnalytics.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"

// The events reach the relay once the manager is here; until then every report ends at the gate.

void VoruzaLibraryAnalyticsReporter::trackAction(const std::string& action,
                                                 const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                                                 const std::shared_ptr<VoruzaLibraryElement>& /*element*/,
                                                 const std::shared_ptr<VoruzaLibraryRepresentation>& /*representation*/,
                                                 const ns::DictionaryPtr& /*properties*/, const ns::ErrorPtr& error)
{
    if (isUnitTests())
        return;
    if (error) {
        trackError(error);
        return;
    }
    if (action.empty())
        return;
}

void VoruzaLibraryAnalyticsReporter::trackError(const ns::ErrorPtr& /*error*/) {}

void VoruzaLibraryAnalyticsReporter::reportEvent(const std::string& /*eventName*/, const ns::DictionaryPtr& /*data*/) {}

bool VoruzaLibraryAnalyticsReporter::isUnitTests()
{
    return true;
}

VoruzaLibraryAnalyticsOperation::VoruzaLibraryAnalyticsOperation(
    std::string action, std::shared_ptr<VoruzaLibraryComposite> library, std::shared_ptr<VoruzaLibraryElement> element,
    std::shared_ptr<VoruzaLibraryRepresentation> representation, const ns::ErrorPtr* errorSlot)
    : action_(std::move(action)), library_(std::move(library)), element_(std::move(element)),
      representation_(std::move(representation)), errorSlot_(errorSlot)
{
}

VoruzaLibraryAnalyticsOperation::~VoruzaLibraryAnalyticsOperation()
{
    VoruzaLibraryAnalyticsReporter::trackAction(action_, library_, element_, representation_, nullptr,
                                                errorSlot_ ? *errorSlot_ : nullptr);
}
