#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWKDocumentAsset;

// Opens, closes, saves, creates, deletes, duplicates and reorders the pages of the focused project, and
// rebuilds the page of an autosave backup at start-up. Main thread only.
class PageCommands : public AnyCommand {
public:
    static void openPageWithGuid(const std::string& guid, bool async);
    static void closePage(bool async);
    // Installs fresh contents for the page; the engine's failure, or nullptr.
    [[nodiscard]] static ns::ErrorPtr load(const std::shared_ptr<TWKDocumentAsset>& page);
    static void unload();
    [[nodiscard]] static ns::ErrorPtr fetchAsync(bool async);
    static void saveAsync(bool async, bool closing);
    static void createPage(const std::string& name);
    static void removePagesWithGuids(const std::vector<std::string>& guids);
    static void duplicatePagesWithGuids(const std::vector<std::string>& guids);
    static void movePageAtIndex(std::int64_t from, std::int64_t toIndex);
    static void beginSharing();
    static void endSharing();

    // Rebuilds and saves the page of the autosave backup, then answers the responder.
    static void recoverBackups(const TWKCommandResponderPtr& responder);

    // Start-up tests put a recorder here in place of the recovery.
    using RecoverBackupsHandler = std::function<void(const TWKCommandResponderPtr&)>;
    static void setRecoverBackupsHandler(RecoverBackupsHandler handler);
};

// Saves the open page without closing it, unless an edit is in progress.
void saveCurrentPage(bool async);
