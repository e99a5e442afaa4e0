#pragma once

#include "kit/TWKCommandResponder.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>

class PageContents;
class PageEditState;
class PageRenditionManager;
class TWKDocumentAsset;

// Rebuilds a page from its autosave backup in private contents (the open page is not touched): a fetch of
// the backup's SVG with its component lists, then a closing save with a fresh history and rendition.
class PageRecoveryTask : public std::enable_shared_from_this<PageRecoveryTask> {
public:
    static std::shared_ptr<PageRecoveryTask> initForPage(const std::shared_ptr<TWKDocumentAsset>& page,
                                                         const std::shared_ptr<PageRenditionManager>& renditionManager,
                                                         TWKCommandResponderPtr responder);
    PageRecoveryTask(const std::shared_ptr<TWKDocumentAsset>& page,
                     const std::shared_ptr<PageRenditionManager>& renditionManager, TWKCommandResponderPtr responder);

    void setComponents(ns::DictionaryPtr components) { components_ = std::move(components); }
    void setSvgPath(std::string path) { svgPath_ = std::move(path); }
    void execute();

    const std::shared_ptr<PageContents>& contents() const { return contents_; }
    // The backup was read but the rebuilt page could not be saved.
    bool saveFailed() const { return saveFailed_; }

private:
    void fetched();
    void saved();
    void failed(const ns::ErrorPtr& error, bool inSave);

    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageEditState> editState_;
    TWKCommandResponderPtr responder_;
    ns::DictionaryPtr components_;
    std::string svgPath_;
    bool saveFailed_ = false;
    // Held while a step runs, so that the task outlives its caller.
    std::shared_ptr<PageRecoveryTask> running_;
};
