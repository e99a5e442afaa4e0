#pragma once

#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXComposite;

// The application's keeper of unmanaged component files (those with a UCID). Every message is sent on the
// manager's delegate queue, or on the main queue when the session names none.
class VoruzaDCXComponentManagerProtocol {
public:
    using OptString = std::optional<std::string>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    // (path to download into, UCID to record, error)
    using DownloadFileHandler = std::function<void(const OptString& path, const OptString& ucid, const ns::ErrorPtr&)>;
    // (local file to upload, error)
    using UploadFileHandler = std::function<void(const OptString& path, const ns::ErrorPtr&)>;

    virtual ~VoruzaDCXComponentManagerProtocol() = default;

    virtual void requestFileToDownloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                                const OptString& withUCID,
                                                DownloadFileHandler withCompletionHandler) = 0;
    virtual void didDownloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                      const OptString& withUCID, const ns::ErrorPtr& withError) = 0;
    virtual void requestFileToUploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                              const OptString& withUCID, UploadFileHandler withCompletionHandler) = 0;
    virtual void didUploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                    const OptString& withUCID, const OptString& FromFile,
                                    const ns::ErrorPtr& withError) = 0;
};
