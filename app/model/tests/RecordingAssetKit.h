/*
 * Replaces the asset kit behind its interfaces with projects, contexts, storages, a context
 * manager and library facades that live in memory. RecordingAssetKit ties them together: it notes
 * what it is asked for and keeps the contexts and facades it creates within reach of the test.
 * Both storages write to the kit's one log, so the order of moves and cleans across them can be
 * checked. A test steers the outcome beforehand through public fields such as createError,
 * moveError and kept.
 */
#pragma once

#include "kit/TWKAssetContext.h"
#include "platform/foundation/Error.h"

#include <map>
#include <string>
#include <vector>

// Doubles of the asset kit that record what the model asks of them.

// Clouds are only compared by identity here, so a test cloud is an opaque handle.
inline std::shared_ptr<VoruzaCloud> makeTestCloud()
{
    // The aliasing constructor lets the result own the int while pointing at its address as if it
    // were a cloud. No VoruzaCloud exists there, so the pointer may be compared but must not be
    // dereferenced. Two clouds alive at the same time have different addresses.
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<VoruzaCloud>(owner, reinterpret_cast<VoruzaCloud*>(owner.get()));
}

class FakeProject : public TWKAnyProjectAsset {
public:
    explicit FakeProject(std::string guid) : guid_(std::move(guid)) {}
    std::string guid() const override { return guid_; }
    ns::DictionaryPtr metadata() const override { return metadata_; }
    bool isDeleted() const override { return deleted; }

    std::string guid_;
    ns::DictionaryPtr metadata_ = ns::Dictionary::create();
    bool deleted = false;
};

class FakeCollection : public TWKAnyCollectionAsset {
public:
    std::int64_t assetCount() const override { return std::int64_t(projects.size()); }
    std::shared_ptr<TWKAnyProjectAsset> assetAtIndex(std::int64_t index) const override
    {
        // Both ends are checked before indexing: with two projects, 0 and 1 give an entry while -1
        // and 2 give null.
        return index >= 0 && index < assetCount() ? projects[std::size_t(index)] : nullptr;
    }
    std::int64_t indexOfAsset(const std::shared_ptr<TWKAnyProjectAsset>& asset) const override
    {
        // Compares pointers, so another project with an equal guid is no match. A null asset is
        // not found even if the list holds a null.
        for (std::size_t i = 0; i < projects.size(); ++i)
            if (asset && projects[i] == asset)
                return std::int64_t(i);
        return kTWKNotFound;
    }
    void setSortedByCreationDate(bool v) override { sorted = v; }

    std::vector<std::shared_ptr<TWKAnyProjectAsset>> projects;
    bool sorted = false;
};

class FakeContext : public TWKAnyAssetContext {
public:
    explicit FakeContext(TWKAssetContextParameters p) : parameters(std::move(p)) {}
    std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const override { return root; }
    std::string rootPath() const override { return parameters.path; }
    std::string userId() const override { return parameters.userId; }
    std::shared_ptr<VoruzaCloud> cloud() const override { return parameters.cloud; }
    void setDelegate(std::weak_ptr<TWKAssetContextDelegate> d) override { parameters.delegate = std::move(d); }
    std::int32_t minimumNetworkStateForSynchronizing() const override { return networkState; }
    void setMinimumNetworkStateForSynchronizing(std::int32_t state) override
    {
        // Values other than 1 and 2 are ignored: setting 3 on a new context leaves it at 1.
        if (state == 1 || state == 2)
            networkState = state;
    }
    void shutdown() override { isShutDown = true; }

    TWKAssetContextParameters parameters;
    std::shared_ptr<FakeCollection> root = std::make_shared<FakeCollection>();
    std::int32_t networkState = 1;
    bool isShutDown = false;
};

class FakeStorage : public TWKAnyStorage {
public:
    FakeStorage(std::string scheme, std::vector<std::string>& log) : scheme_(std::move(scheme)), log_(log) {}
    std::string storagePathUser(const std::string& base, const std::string& user) const override
    {
        return base + "/" + user + "/" + scheme_;
    }
    ns::ErrorPtr perhapsMoveStorage(const std::string& base, const std::string& user) override
    {
        // Logged before the preset error is returned, so a failed move appears in the log too. A
        // null moveError means success.
        log_.push_back("move " + scheme_ + " " + base + " " + user);
        return moveError;
    }
    void cleanStorage(const std::string& base, const std::string& user) override
    {
        log_.push_back("clean " + scheme_ + " " + base + " " + user);
    }

    std::string scheme_;
    // Refers to the log of the kit, so a storage must not outlive the kit that made it.
    std::vector<std::string>& log_;
    ns::ErrorPtr moveError;
};

class FakeContextManager : public TWKAnyAssetContextManager {
public:
    std::shared_ptr<TWKAnyAssetContext> fetchAssetContextForUserID(const std::string& user,
                                                                   const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            // User and cloud must both match. The entry leaves the list as it is handed out, so a
            // second fetch for the same pair gives null unless the list holds another match.
            // Returning at once also avoids the iterator that erase has made invalid.
            if ((*it)->userId() == user && (*it)->cloud() == cloud) {
                auto context = *it;
                kept.erase(it);
                return context;
            }
        }
        return nullptr;
    }
    void trackAssetContext(const std::shared_ptr<TWKAnyAssetContext>& context) override { tracked.push_back(context); }

    std::vector<std::shared_ptr<TWKAnyAssetContext>> kept;
    std::vector<std::shared_ptr<TWKAnyAssetContext>> tracked;
};

class FakeFacade : public TWKVoruzaLibraryFacade {
public:
    FakeFacade(std::string r, std::shared_ptr<VoruzaCloud> c) : root(std::move(r)), cloud(std::move(c)) {}
    void shutdown() override { isShutDown = true; }
    void refreshLibraries() override {}
    void updateCloud(const std::shared_ptr<VoruzaCloud>& c) override { cloud = c; }

    std::string root;
    std::shared_ptr<VoruzaCloud> cloud;
    bool isShutDown = false;
};

class RecordingAssetKit : public TWKAssetKit {
public:
    std::shared_ptr<TWKAnyAssetContext> createContext(const TWKAssetContextParameters& p, ns::ErrorPtr* error) override
    {
        // Recorded before the failure check, so created also counts failed attempts. With
        // createError set, the error argument must not be null, and lastContext still holds the
        // context from the last success.
        created.push_back(p);
        if (createError) {
            *error = createError;
            return nullptr;
        }
        lastContext = std::make_shared<FakeContext>(p);
        return lastContext;
    }
    bool storageRequiresConversion(const std::string& path) override
    {
        conversionChecks.push_back(path);
        return requiresConversion;
    }
    std::shared_ptr<TWKAnyStorage> storage(const std::string& scheme) override
    {
        // Every scheme other than AssetContext gets the library storage, whatever its name.
        return scheme == "AssetContext" ? contexts : libraries;
    }
    std::shared_ptr<TWKAnyAssetContextManager> assetContextManager() override { return manager; }
    std::shared_ptr<TWKVoruzaLibraryFacade> createFacade(const std::string& root,
                                                         const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        facades.push_back(std::make_shared<FakeFacade>(root, cloud));
        return facades.back();
    }
    bool compareCloud(const std::shared_ptr<VoruzaCloud>& a, const std::shared_ptr<VoruzaCloud>& b) override
    {
        return a == b;
    }

    // Declared ahead of the two storages, which are given a reference to it while the kit is being
    // constructed.
    std::vector<std::string> log;
    std::shared_ptr<FakeStorage> contexts = std::make_shared<FakeStorage>("AssetContext", log);
    std::shared_ptr<FakeStorage> libraries = std::make_shared<FakeStorage>("DesignLibraries", log);
    std::shared_ptr<FakeContextManager> manager = std::make_shared<FakeContextManager>();
    std::vector<std::shared_ptr<FakeFacade>> facades;
    std::vector<TWKAssetContextParameters> created;
    std::vector<std::string> conversionChecks;
    std::shared_ptr<FakeContext> lastContext;
    ns::ErrorPtr createError;
    bool requiresConversion = true;
};
