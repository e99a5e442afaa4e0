/*
 * Builds one dictionary of prefixed attributes for each library action or error and hands it to
 * the analytics relay. Actions and errors are dropped early when no session delegate listens; what
 * passes ends in reportEvent, which adds the offline flag and the component label. The operation
 * class is a scope guard: it holds its subjects while the work runs and reports from its
 * destructor. It reads the error slot only then, so the slot has to outlive it.
 */
#include "model/storage/library/VoruzaLibraryAnalytics.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"

namespace {

constexpr const char kAttributes[] = "rvq.user.profile.attributes";
// Names this component among the kit's parts in every event.
constexpr const char kComponentLabel[] = "VoruzaDesignLibrary";

// Joins prefix and name with a dot: "elementID" becomes "rvq.user.profile.attributes.elementID".
std::string attribute(const std::string& name)
{
    // Appended in place: GCC 12 takes the moves of a chain of + for a copy past a short string's buffer.
    std::string key = kAttributes;
    key.append(".").append(name);
    return key;
}

bool analyticsListens()
{
    // A missing session counts as nobody listening, so callers can skip building the dictionary.
    auto session = VoruzaAnalyticsSession::sharedSession();
    return session && session->hasDelegate();
}

} // namespace

void VoruzaLibraryAnalyticsReporter::trackAction(const std::string& action,
                                                 const std::shared_ptr<VoruzaLibraryComposite>& library,
                                                 const std::shared_ptr<VoruzaLibraryElement>& element,
                                                 const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                                 const ns::DictionaryPtr& properties, const ns::ErrorPtr& error)
{
    if (isUnitTests() || !analyticsListens())
        return;
    // Tested before the action, so an error is reported even when the action is empty.
    if (error) {
        trackError(error);
        return;
    }
    if (action.empty())
        return;
    auto data = ns::Dictionary::create();
    data->setObject(ns::Value(action), VoruzaAnalyticsKeyRVQ_EventAction);
    data->setObject(ns::Value(true), attribute("LibraryAction"));
    data->setObject(ns::Value(action), attribute("LibraryActionDescription"));
    if (library) {
        data->setObject(ns::Value(library->libraryId()), attribute("libraryID"));
        data->setObject(ns::Value(library->totalElementCount()), attribute("libraryElementCount"));
        // Only 1 and 2 give an attribute; for other values, such as the 0 of a library without a
        // composite, libraryShared is left out.
        const long collaboration = library->collaboration();
        if (collaboration == 1)
            data->setObject(ns::Value("outgoing"), attribute("libraryShared"));
        else if (collaboration == 2)
            data->setObject(ns::Value("incoming"), attribute("libraryShared"));
    }
    if (element) {
        data->setObject(ns::Value(element->elementId()), attribute("elementID"));
        data->setObject(ns::Value(VoruzaLibraryUtils::getShortElementType(element->type())), attribute("elementType"));
    }
    if (representation)
        if (auto type = representation->type())
            data->setObject(ns::Value(*type), attribute("representationType"));
    // Added after the built-in attributes and under the same prefix, so a property named
    // "elementID" lands on the element's own key. Null values are skipped.
    if (properties)
        for (const auto& [name, value] : *properties)
            if (!value.isNull())
                data->setObject(value, attribute(name));
    reportEvent("Library Action", data);
}

void VoruzaLibraryAnalyticsReporter::trackError(const ns::ErrorPtr& error)
{
    if (isUnitTests() || !analyticsListens() || !error)
        return;
    reportEvent("General Error", ns::Dictionary::create(
                                     {{VoruzaAnalyticsKeyRVQ_EventAction, ns::Value(error->localizedDescription())}}));
}

void VoruzaLibraryAnalyticsReporter::reportEvent(const std::string& eventName, const ns::DictionaryPtr& data)
{
    // Does not ask whether a delegate listens; trackAction and trackError do that before they
    // call. The dictionary is filled in place, so the caller's own object gains the two entries
    // below.
    if (isUnitTests() || !data)
        return;
    auto manager = VoruzaLibraryManager::sharedInstance();
    // The null test comes first, so the two sync questions are put only to an existing manager. No
    // manager counts as offline.
    const bool offline = !manager || !manager->isSyncEnabled() || !manager->isSyncAllowedByNetworkStatus();
    data->setObject(ns::Value(offline ? VoruzaAnalyticsValueYes : VoruzaAnalyticsValueNo), attribute("hxOffline"));
    data->setObject(ns::Value(kComponentLabel), VoruzaAnalyticsKeyRVQ_SDKsUtilized);
    VoruzaAnalyticsSDKReporter::trackAction(eventName, data);
}

bool VoruzaLibraryAnalyticsReporter::isUnitTests()
{
    // The platform's test probe has no counterpart here: reports always go to the relay's gate.
    return false;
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
    // In runLibraryChange this runs after the lock and the change bracket are gone, and the slot
    // it reads is declared before the scope, so it is still alive. A null slot reports the plain
    // action.
    VoruzaLibraryAnalyticsReporter::trackAction(action_, library_, element_, representation_, nullptr,
                                                errorSlot_ ? *errorSlot_ : nullptr);
}
