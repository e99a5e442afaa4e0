#pragma once

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Progress.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace dcxtesting {

// A transfer session in memory: logs every call as one line ("create", "delete", "manifest <If-Match>",
// "put <id> new|existing", "copy <id> <href>", "remove <id>", "head"), answers component calls on a worker
// queue (a refused call at once, on the caller's thread), and fails the calls it is told to. With `holdUploads(n)`
// component answers wait until n uploads have arrived, which shows they were all in flight at once.
class ScriptedTransferSession : public VoruzaDCXTransferSessionProtocol {
public:
    static ns::ErrorPtr httpError(long status)
    {
        auto info = ns::Dictionary::create({{VoruzaNetworkHTTPStatusKey, ns::Value(status)}});
        long code = status == 507 ? 10 : 3;
        return ns::Error::create(status == 507 ? VoruzaAssetErrorDomain : VoruzaNetworkErrorDomain, code, info);
    }

    void failNext(const std::string& key, ns::ErrorPtr error)
    {
        std::lock_guard lock(mutex_);
        faults_[key].push_back(std::move(error));
    }
    void holdUploads(int count) { hold_ = count; }
    void setCompositeExists(bool exists) { compositeExists_ = exists; }
    std::vector<std::string> log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    void clearLog()
    {
        std::lock_guard lock(mutex_);
        log_.clear();
    }
    std::string stored(const std::string& id) const
    {
        std::lock_guard lock(mutex_);
        auto found = store_.find(id);
        return found == store_.end() ? "(none)" : found->second;
    }

    [[nodiscard]] bool createComposite(const CompositePtr&, bool, long, ns::ErrorPtr* withError) override
    {
        if (auto error = note("create")) {
            set(withError, error);
            return false;
        }
        if (compositeExists_) {
            set(withError, VoruzaStorageErrorUtils::ErrorWithCode(18, VoruzaDCXErrorDomain, std::nullopt));
            return false;
        }
        compositeExists_ = true;
        return true;
    }
    [[nodiscard]] bool deleteComposite(const CompositePtr&, long, ns::ErrorPtr* withError) override
    {
        if (auto error = note("delete")) {
            set(withError, error);
            return false;
        }
        compositeExists_ = false;
        return true;
    }
    RequestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& composite, bool overwrite, long priority,
                              const Queue&, ManifestHandler completionHandler) override
    {
        auto progress = ns::Progress::create(1);
        ns::dispatch::async(ns::dispatch::globalQueue(), [=, this] {
            ns::ErrorPtr error;
            auto result = updateManifest(manifest, composite, overwrite, priority, &error);
            progress->setCompletedUnitCount(1);
            completionHandler(result, error);
        });
        return VoruzaNetworkHTTPRequest::create(progress, nullptr);
    }
    ManifestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr&, bool overwrite, long,
                               ns::ErrorPtr* withError) override
    {
        std::string condition = manifest->etag() ? *manifest->etag() : overwrite ? "*" : "none";
        if (auto error = note("manifest " + condition)) {
            set(withError, error);
            return nullptr;
        }
        auto copy = manifest->manifestCopy();
        std::lock_guard lock(mutex_);
        copy->setEtag("m" + std::to_string(++etags_));
        return copy;
    }
    ItemPtr getHeaderInfoForManifestOfComposite(const CompositePtr&, long, ns::ErrorPtr* withError) override
    {
        note("head");
        set(withError, httpError(404));
        return nullptr;
    }
    RequestPtr uploadComponent(const ComponentPtr& component, const CompositePtr&, const OptString& fromPath,
                               bool componentIsNew, long, const Queue&, ComponentHandler completionHandler) override
    {
        auto id = component->componentId().value_or("");
        auto error = note("put " + id + (componentIsNew ? " new" : " existing"));
        std::string body;
        if (!error && fromPath) {
            std::ifstream in(*fromPath, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            body = s.str();
        }
        return answer(component, error, body, completionHandler, true);
    }
    RequestPtr deleteComponent(const ComponentPtr& component, const CompositePtr&, long, const Queue&,
                               ComponentHandler completionHandler) override
    {
        auto error = note("remove " + component->componentId().value_or(""));
        return answer(component, error, std::nullopt, completionHandler, false);
    }
    RequestPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& component, const CompositePtr&,
                                         bool, long, const Queue&, ComponentHandler completionHandler) override
    {
        auto error = note("copy " + component->componentId().value_or("") + " " + href);
        return answer(component, error, std::string("(copy of ") + href + ")", completionHandler, false);
    }

    // The requests a push never makes: refused, and logged so a test sees any that were.
    OptString getSyncGroupNameForComposite(const CompositePtr&) override { return std::nullopt; }
    RequestPtr deleteComposite(const CompositePtr& composite, long, const Queue&,
                               CompositeHandler completionHandler) override
    {
        note("delete (async)");
        if (completionHandler)
            completionHandler(composite, httpError(501));
        return nullptr;
    }
    RequestPtr leaveSharedComposite(const CompositePtr& composite, long, const Queue&,
                                    CompositeHandler completionHandler) override
    {
        note("leave");
        if (completionHandler)
            completionHandler(composite, httpError(501));
        return nullptr;
    }
    [[nodiscard]] bool leaveSharedComposite(const CompositePtr&, long, ns::ErrorPtr* withError) override
    {
        note("leave");
        set(withError, httpError(501));
        return false;
    }
    ItemPtr resourceForManifest(const ManifestPtr&, const CompositePtr&) override { return nullptr; }
    RequestPtr getHeaderInfoForManifestOfComposite(const CompositePtr&, long, const Queue&,
                                                   ManifestResourceHandler completionHandler) override
    {
        note("head");
        if (completionHandler)
            completionHandler(nullptr, httpError(404));
        return nullptr;
    }
    ManifestPtr getManifest(const ManifestPtr&, const CompositePtr&, long, ns::ErrorPtr* withError) override
    {
        note("get manifest");
        set(withError, httpError(501));
        return nullptr;
    }
    RequestPtr downloadComponent(const ComponentPtr& component, const CompositePtr&, const OptString&, long,
                                 const Queue&, ComponentHandler completionHandler) override
    {
        note("get " + component->componentId().value_or(""));
        if (completionHandler)
            completionHandler(component, httpError(501));
        return nullptr;
    }
    RequestPtr downloadFromHref(const std::string& href, const ComponentPtr& component, const CompositePtr&,
                                const OptString&, long, const Queue&, ComponentHandler completionHandler) override
    {
        note("get " + href);
        if (completionHandler)
            completionHandler(component, httpError(501));
        return nullptr;
    }

private:
    static void set(ns::ErrorPtr* out, const ns::ErrorPtr& error)
    {
        if (out)
            *out = error;
    }
    // Logs the call; answers the fault queued for the whole line, its first word and id, or its first word.
    ns::ErrorPtr note(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
        auto key = line.substr(0, line.find(' ', line.find(' ') + 1));
        auto verb = line.substr(0, line.find(' '));
        for (const auto& k : {line, key, verb}) {
            auto found = faults_.find(k);
            if (found != faults_.end() && !found->second.empty()) {
                auto error = found->second.front();
                found->second.pop_front();
                return error;
            }
        }
        return nullptr;
    }
    RequestPtr answer(const ComponentPtr& component, const ns::ErrorPtr& error, const std::optional<std::string>& body,
                      const ComponentHandler& completion, bool counts)
    {
        auto progress = ns::Progress::create(1);
        auto concrete = std::dynamic_pointer_cast<VoruzaDCXComponent>(component);
        std::shared_ptr<VoruzaDCXMutableComponent> result;
        if (!error && concrete) {
            result = concrete->mutableCopy();
            std::lock_guard lock(mutex_);
            auto id = concrete->componentId().value_or("");
            result->setEtag("e" + std::to_string(++etags_));
            if (body) {
                store_[id] = *body;
                result->setLength(ns::Value(static_cast<std::int64_t>(body->size())));
                result->setMd5(VoruzaStorageUtils::MD5HashOfString(*body, false));
                result->setVersion(std::string("1"));
            } else {
                store_.erase(id);
            }
        }
        std::function<void()> reply = [progress, completion, result, error] {
            progress->setCompletedUnitCount(1);
            completion(result, error);
        };
        // A refused call answers at once, before the caller starts its next transfer.
        if (error) {
            reply();
            return VoruzaNetworkHTTPRequest::create(progress, nullptr);
        }
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            if (counts && hold_ > 0) {
                held_.push_back(std::move(reply));
                if (static_cast<int>(held_.size()) >= hold_) {
                    ready.swap(held_);
                    hold_ = 0;
                }
            } else {
                ready.push_back(std::move(reply));
            }
        }
        for (auto& r : ready)
            ns::dispatch::async(ns::dispatch::globalQueue(), std::move(r));
        return VoruzaNetworkHTTPRequest::create(progress, nullptr);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::map<std::string, std::deque<ns::ErrorPtr>> faults_;
    std::map<std::string, std::string> store_;
    std::vector<std::function<void()>> held_;
    int hold_ = 0;
    long etags_ = 0;
    bool compositeExists_ = false;
};

} // namespace dcxtesting
