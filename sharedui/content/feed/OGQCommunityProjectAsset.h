#pragma once

#include "sharedui/OGQFolivoUser.h"
#include "sharedui/content/feed/OGQCommunityAsset.h"

#include <memory>
#include <vector>

// One published project of the community feed, read from a record of the network's project search; its owners
// fill in as their look-ups answer, in the order of the answers. Main thread.
class OGQCommunityProjectAsset : public OGQCommunityAsset {
public:
    // Fields of an unexpected type count as missing.
    static std::shared_ptr<OGQCommunityProjectAsset> createWithDictionary(const ns::DictionaryPtr& record);

    const std::string& name() const { return name_; }
    const ns::ArrayPtr& fields() const { return fields_; }
    std::int64_t appreciationCount() const { return appreciationCount_; }
    void setAppreciationCount(std::int64_t count) { setObservedValue("appreciationCount", appreciationCount_, count); }
    void incrementAppreciationCount() { setAppreciationCount(appreciationCount_ + 1); }
    std::int64_t commentCount() const { return commentCount_; }
    std::int64_t viewCount() const { return viewCount_; }
    // Resolved owners only; "ownersCount" is observable.
    const std::vector<std::shared_ptr<OGQFolivoUser>>& owners() const { return owners_; }
    std::int64_t ownersCount() const { return ownersCount_; }
    bool isAppreciated() const { return isAppreciated_; }
    // Starts one user look-up per owner's "username".
    void ownersFromData(const ns::ArrayPtr& owners);
    std::string description() const;

private:
    std::string name_;
    ns::ArrayPtr fields_;
    std::int64_t appreciationCount_ = 0, commentCount_ = 0, viewCount_ = 0;
    std::vector<std::shared_ptr<OGQFolivoUser>> owners_;
    std::int64_t ownersCount_ = 0;
    bool isAppreciated_ = false;
};
