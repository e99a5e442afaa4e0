#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>

class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;

inline constexpr const char VoruzaAnalyticsEventLibraryCreate[] = "createLibrary";
inline constexpr const char VoruzaAnalyticsEventLibraryDelete[] = "deleteLibrary";
inline constexpr const char VoruzaAnalyticsEventLibraryCollision[] = "collisionLibrary";
inline constexpr const char VoruzaAnalyticsEventLibraryElementCreate[] = "createElement";
inline constexpr const char VoruzaAnalyticsEventLibraryElementUpdate[] = "updateElement";
inline constexpr const char VoruzaAnalyticsEventLibraryElementDelete[] = "deleteElement";
inline constexpr const char VoruzaAnalyticsEventLibraryElementUse[] = "useElement";
inline constexpr const char VoruzaAnalyticsEventLibraryRepresentationCreate[] = "createRepresentation";
inline constexpr const char VoruzaAnalyticsEventLibraryRepresentationUpdate[] = "updateRepresentation";
inline constexpr const char VoruzaAnalyticsEventLibraryRepresentationDelete[] = "deleteRepresentation";

// Reports library actions and errors to the kit's analytics relay. No state.
class VoruzaLibraryAnalyticsReporter {
public:
    // With an error only the error is reported; without an action nothing.
    static void trackAction(const std::string& action, const std::shared_ptr<VoruzaLibraryComposite>& library,
                            const std::shared_ptr<VoruzaLibraryElement>& element,
                            const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                            const ns::DictionaryPtr& properties, const ns::ErrorPtr& error);
    static void trackError(const ns::ErrorPtr& error);
    static void reportEvent(const std::string& eventName, const ns::DictionaryPtr& data);
    static bool isUnitTests();
};

// Reports its action when the operation it spans returns, with the error the operation left in the slot.
class VoruzaLibraryAnalyticsOperation {
public:
    VoruzaLibraryAnalyticsOperation(std::string action, std::shared_ptr<VoruzaLibraryComposite> library,
                                    std::shared_ptr<VoruzaLibraryElement> element,
                                    std::shared_ptr<VoruzaLibraryRepresentation> representation,
                                    const ns::ErrorPtr* errorSlot);
    ~VoruzaLibraryAnalyticsOperation();
    VoruzaLibraryAnalyticsOperation(const VoruzaLibraryAnalyticsOperation&) = delete;
    VoruzaLibraryAnalyticsOperation& operator=(const VoruzaLibraryAnalyticsOperation&) = delete;

    // The element is often known only once the operation has made it.
    void setElement(std::shared_ptr<VoruzaLibraryElement> element) { element_ = std::move(element); }

private:
    std::string action_;
    std::shared_ptr<VoruzaLibraryComposite> library_;
    std::shared_ptr<VoruzaLibraryElement> element_;
    std::shared_ptr<VoruzaLibraryRepresentation> representation_;
    const ns::ErrorPtr* errorSlot_;
};
