#pragma once

// Stand-in for the storage session's transfer protocol until the session's composite requests land:
// only the members a push uses, with the session's own signatures (the composite and manifest as the
// model's classes). Replaced by the session's declaration, never kept beside it.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class OperationQueue;
}
class VoruzaDCXAbstractComponent;
class VoruzaDCXComposite;
class VoruzaDCXManifest;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageResourceItem;

class VoruzaDCXTransferSessionProtocol {
public:
    using OptString = std::optional<std::string>;
    using Queue = std::shared_ptr<ns::OperationQueue>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ItemPtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXAbstractComponent>;
    using ManifestHandler = std::function<void(const ManifestPtr&, const ns::ErrorPtr&)>;
    using ComponentHandler = std::function<void(const ComponentPtr&, const ns::ErrorPtr&)>;

    virtual ~VoruzaDCXTransferSessionProtocol() = default;

    virtual bool createComposite(const CompositePtr& composite, bool overwriteExisting, long requestPriority,
                                 ns::ErrorPtr* withError) = 0;
    virtual bool deleteComposite(const CompositePtr& composite, long requestPriority, ns::ErrorPtr* withError) = 0;
    virtual RequestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                                      bool overwriteExisting, long requestPriority, const Queue& handlerQueue,
                                      ManifestHandler completionHandler) = 0;
    virtual ManifestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                                       bool overwriteExisting, long requestPriority, ns::ErrorPtr* withError) = 0;
    virtual ItemPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                        ns::ErrorPtr* withError) = 0;
    virtual RequestPtr uploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                       const OptString& fromPath, bool componentIsNew, long requestPriority,
                                       const Queue& handlerQueue, ComponentHandler completionHandler) = 0;
    virtual RequestPtr deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                       long requestPriority, const Queue& handlerQueue,
                                       ComponentHandler completionHandler) = 0;
    virtual RequestPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                                 const CompositePtr& ofComposite, bool componentIsNew,
                                                 long requestPriority, const Queue& handlerQueue,
                                                 ComponentHandler completionHandler) = 0;

    virtual std::shared_ptr<void> getComponentManager() const { return nullptr; }
    virtual Queue getComponentManagerDelegateQueue() const { return nullptr; }
};
