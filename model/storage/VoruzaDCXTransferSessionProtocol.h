#pragma once

#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class OperationQueue;
}
class VoruzaDCXAbstractComponent;
class VoruzaDCXAbstractComposite;
class VoruzaDCXAbstractManifest;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageResourceItem;

// The single requests the composite transfer engine pushes and pulls with, so that it can work against any
// session that offers them (the storage session, or a library that forwards to one).
class VoruzaDCXTransferSessionProtocol {
public:
    using OptString = std::optional<std::string>;
    using Queue = std::shared_ptr<ns::OperationQueue>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ItemPtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using CompositePtr = std::shared_ptr<VoruzaDCXAbstractComposite>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXAbstractManifest>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXAbstractComponent>;
    using CompositeHandler = std::function<void(const CompositePtr&, const ns::ErrorPtr&)>;
    using ManifestHandler = std::function<void(const ManifestPtr&, const ns::ErrorPtr&)>;
    using ComponentHandler = std::function<void(const ComponentPtr&, const ns::ErrorPtr&)>;
    using ManifestResourceHandler = std::function<void(const ItemPtr&, const ns::ErrorPtr&)>;

    virtual ~VoruzaDCXTransferSessionProtocol() = default;

    virtual OptString getSyncGroupNameForComposite(const CompositePtr& composite) = 0;
    [[nodiscard]] virtual bool createComposite(const CompositePtr& composite, bool overwriteExisting,
                                               long requestPriority, ns::ErrorPtr* withError) = 0;
    virtual RequestPtr deleteComposite(const CompositePtr& composite, long requestPriority, const Queue& handlerQueue,
                                       CompositeHandler completionHandler) = 0;
    [[nodiscard]] virtual bool deleteComposite(const CompositePtr& composite, long requestPriority,
                                               ns::ErrorPtr* withError) = 0;
    virtual RequestPtr leaveSharedComposite(const CompositePtr& composite, long requestPriority,
                                            const Queue& handlerQueue, CompositeHandler completionHandler) = 0;
    [[nodiscard]] virtual bool leaveSharedComposite(const CompositePtr& composite, long requestPriority,
                                                    ns::ErrorPtr* withError) = 0;
    virtual ItemPtr resourceForManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite) = 0;
    virtual RequestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                                      bool overwriteExisting, long requestPriority, const Queue& handlerQueue,
                                      ManifestHandler completionHandler) = 0;
    virtual ManifestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                                       bool overwriteExisting, long requestPriority, ns::ErrorPtr* withError) = 0;
    virtual RequestPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                           const Queue& handlerQueue,
                                                           ManifestResourceHandler completionHandler) = 0;
    virtual ItemPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                        ns::ErrorPtr* withError) = 0;
    virtual ManifestPtr getManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, long requestPriority,
                                    ns::ErrorPtr* withError) = 0;
    virtual RequestPtr uploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                       const OptString& fromPath, bool componentIsNew, long requestPriority,
                                       const Queue& handlerQueue, ComponentHandler completionHandler) = 0;
    virtual RequestPtr downloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                         const OptString& toPath, long requestPriority, const Queue& handlerQueue,
                                         ComponentHandler completionHandler) = 0;
    virtual RequestPtr downloadFromHref(const std::string& href, const ComponentPtr& toComponent,
                                        const CompositePtr& ofComposite, const OptString& withPath,
                                        long requestPriority, const Queue& handlerQueue,
                                        ComponentHandler completionHandler) = 0;
    virtual RequestPtr deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                       long requestPriority, const Queue& handlerQueue,
                                       ComponentHandler completionHandler) = 0;
    virtual RequestPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                                 const CompositePtr& ofComposite, bool componentIsNew,
                                                 long requestPriority, const Queue& handlerQueue,
                                                 ComponentHandler completionHandler) = 0;

    // The transfer engine's component manager and the queue of its delegate calls: opaque here.
    virtual void setComponentManager(std::shared_ptr<void>) {}
    virtual std::shared_ptr<void> getComponentManager() const { return nullptr; }
    virtual void setComponentManagerDelegateQueue(Queue) {}
    virtual Queue getComponentManagerDelegateQueue() const { return nullptr; }
};
