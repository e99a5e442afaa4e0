#pragma once

#include "platform/foundation/objects/Connection.h"
#include "kit/TWKCommandResponder.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace artwork {
class Artwork;
}
class PageArtworkView;
class PageContents;
class PageEditState;

// Loads one page into the engine: reads its artwork and history components into a new artwork on the
// shared operation queue, and hands the artwork to the page's contents on the main thread. With recovery
// components it reads an autosave backup instead, after putting the component lists back as the backup
// recorded them. An unload of the page (status 2) cancels it.
class FetchPageTask : public TWKModelTask {
public:
    static std::shared_ptr<FetchPageTask> initForPage(std::shared_ptr<PageContents> contents,
                                                      std::shared_ptr<PageEditState> editState,
                                                      std::shared_ptr<PageArtworkView> artworkView,
                                                      TWKCommandResponderPtr responder);
    FetchPageTask(std::shared_ptr<PageContents> contents, std::shared_ptr<PageEditState> editState,
                  std::shared_ptr<PageArtworkView> artworkView, TWKCommandResponderPtr responder);
    ~FetchPageTask() override;

    // Components: {"project": lists, "page": lists}, each mapping a component name to [MIME type, file name
    // inside the component directory]. Called before the task is scheduled.
    void setRecoveryComponents(ns::DictionaryPtr components, const std::optional<std::string>& svgPath,
                               const std::optional<std::string>& historyPath);

    void start() override;
    void restoreComponents();
    void fetchPage();
    void fetchPageContents();
    void fetchDone();
    void cancel() override;

    const std::shared_ptr<PageContents>& contents() const { return contents_; }
    bool recovering() const { return recovering_; }
    const std::string& artworkPath() const { return artworkPath_; }
    const std::string& artworkType() const { return artworkType_; }
    const std::string& historyPath() const { return historyPath_; }
    const ns::ErrorPtr& error() const { return error_; }

private:
    bool skipping() const { return error_ || isCancelled(); }
    void stopObserving();

    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageEditState> editState_;
    std::shared_ptr<PageArtworkView> artworkView_;
    TWKCommandResponderPtr responder_;
    bool recovering_ = false;
    ns::DictionaryPtr components_;
    std::string artworkPath_;
    std::string artworkType_;
    std::string historyPath_;
    std::unique_ptr<artwork::Artwork> artwork_;
    ns::ErrorPtr error_;
    ns::Connection statusObserver_; // the contents' status while the task runs
    // Read by the engine's readers on the worker thread.
    std::atomic<bool> cancelRequested_{false};
};
