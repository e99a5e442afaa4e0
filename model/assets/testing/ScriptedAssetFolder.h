#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voruza::testing {

// A folder whose pages the test hands over when it likes: every request waits until answered, oldest first.
class ScriptedAssetFolder : public VoruzaAssetFolder {
public:
    struct Request {
        std::uint64_t limit = 0;
        PageCompletion completion;
        ErrorBlock error;
    };

    explicit ScriptedAssetFolder(std::string href = "files/Scripted")
    {
        setHref(std::move(href));
        setName("Scripted");
        setGUID(std::string("folder-guid"));
    }
    // Whether a further page is there to ask for.
    void setHasMorePages(bool more) { setFirstPageLoaded(!more); }

    void getNextPage(std::uint64_t limit, PageCompletion onCompletion, ErrorBlock onError) override
    {
        requests.push_back({limit, std::move(onCompletion), std::move(onError)});
        ++asked;
    }
    // Answers the request at `index` with `records` and says whether more pages follow.
    void answer(std::size_t index, const Records& records, bool morePages)
    {
        auto request = std::move(requests.at(index));
        requests.erase(requests.begin() + long(index));
        setHasMorePages(morePages);
        request.completion(records, records.size());
    }
    void answerOldest(const Records& records, bool morePages) { answer(0, records, morePages); }
    void failOldest(const ns::ErrorPtr& error)
    {
        auto request = std::move(requests.front());
        requests.erase(requests.begin());
        request.error(error);
    }

    std::vector<Request> requests;
    std::size_t asked = 0;
};

// A file record as a listing gives it: name, MIME type, storage id and date.
class ListedAssetFile : public VoruzaAssetFile {
public:
    ListedAssetFile(std::string name, std::string type, std::string guid, std::optional<Date> modified = std::nullopt)
    {
        setName(std::move(name));
        setType(std::move(type));
        setGUID(std::move(guid));
        setModificationDate(modified);
    }
};

// A package whose metadata answers when the test says.
class ScriptedAssetPackage : public VoruzaAssetPackage {
public:
    ScriptedAssetPackage(std::string name, Date modified)
    {
        setName(std::move(name));
        setModificationDate(modified);
    }
    void loadMetadata(DoneBlock onCompletion, ErrorBlock onError) override
    {
        completion_ = std::move(onCompletion);
        error_ = std::move(onError);
    }
    bool asked() const { return bool(completion_) || bool(error_); }
    // Either answer lets go of both blocks: the one kept would hold the asker's hold on this package.
    void succeed()
    {
        error_ = nullptr;
        std::exchange(completion_, nullptr)();
    }
    void fail(const ns::ErrorPtr& error)
    {
        completion_ = nullptr;
        std::exchange(error_, nullptr)(error);
    }

private:
    DoneBlock completion_;
    ErrorBlock error_;
};

} // namespace voruza::testing
