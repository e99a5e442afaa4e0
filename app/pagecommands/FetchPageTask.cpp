/*
 * Loads a page's artwork and undo history and attaches them to the page and its view. The work
 * runs as a chain of steps: restoreComponents, fetchPage, an optional read in fetchPageContents,
 * then fetchDone. Each step requests the next even when it skips its own work, so the clean-up in
 * fetchDone is still reached. The read leaves its outcome in artwork_ or error_, and only
 * fetchDone passes it on to the page. In recovery the paths come from a backup, and the components
 * are first put back to the recorded lists.
 */
#include "app/pagecommands/FetchPageTask.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/autosave/AutoSaveManager.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectBrushesManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ArtworkHistoryFactory.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/shapes/BrushesShading.h"
#include "kit/Paths.h"
#include "kit/TWKCommandError.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

constexpr const char kAnyPageEverOpenedKey[] = "anyPageEverOpened";
// Index of the layer that owns the undo history; parsing a saved history and creating a new one
// must both use it.
constexpr int kDrawingLayer = 1;

// The engine's readers stop at their next check once the task is cancelled.
class TaskProgress : public base::Progress {
public:
    // Keeps a reference, not a copy, so that a later cancel is seen. The flag must outlive this
    // object, which holds because it is a member of the task that runs the read.
    explicit TaskProgress(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
    bool cancelProgress() const override { return cancelled_.load(); }

private:
    const std::atomic<bool>& cancelled_;
};

// One owner of components, the project or the page, as recovery sees it.
struct ComponentOwner {
    // The callbacks let restoreList treat the project and the page alike. They capture locals of
    // restoreComponents by reference, so an owner must not be kept beyond that call.
    std::string label;
    std::function<std::vector<std::string>()> allNames;
    std::function<bool(const std::string&)> has;
    std::function<void(const std::string&)> remove;
    std::function<bool(const std::string& file, const std::string& mimetype, const std::string& name)> add;
    std::string directory;
};

// A name recorded in a backup must name a file inside the component directory itself.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Makes the owner's components match the recorded list by name. With a and b present and b and c
// recorded, a is removed, b is left as it is and c is added from a copy of its file. A bad entry
// is logged and skipped, so it doesn't stop the others.
void restoreList(const ComponentOwner& owner, const ns::Value& recorded)
{
    auto list = recorded.dictionary();
    if (!list) {
        // Without a list nothing is known of what the owner had; removing everything would lose it.
        ns::logWarning("Backup recovery: no " + owner.label + " component list; its components are kept");
        return;
    }
    // allNames returns its own vector, so removing components inside the loop doesn't disturb the
    // iteration.
    for (const std::string& name : owner.allNames()) {
        if (!list->containsKey(name))
            owner.remove(name);
    }
    for (const auto& [name, entry] : *list) {
        auto pair = entry.array();
        // An entry is a pair with the mimetype first and the file name second; another length or
        // type leaves both pointers null.
        const std::string* mimetype = pair && pair->count() == 2 ? pair->objectAtIndex(0).string() : nullptr;
        const std::string* fileName = pair && pair->count() == 2 ? pair->objectAtIndex(1).string() : nullptr;
        if (!mimetype || !fileName) {
            ns::logWarning("Backup recovery: skipped the " + owner.label + " component \"" + name +
                           "\", whose entry is not a type and a file name");
            continue;
        }
        if (!isPlainFileName(*fileName)) {
            ns::logWarning("Backup recovery: skipped the " + owner.label + " component \"" + name +
                           "\", whose file name is not a plain file name");
            continue;
        }
        // Only the name is compared: a component that is present stays, whatever file the backup
        // recorded for it.
        if (owner.has(name))
            continue;
        const std::filesystem::path source = std::filesystem::path(owner.directory) / *fileName;
        std::error_code ec;
        // With an empty directory the path would be relative and resolve against the working
        // directory, so that case counts as missing. The error code overload makes a failed lookup
        // return false and not throw.
        if (owner.directory.empty() || !std::filesystem::is_regular_file(source, ec)) {
            ns::logWarning("Backup recovery: the file of the " + owner.label + " component \"" + name +
                           "\" is missing");
            continue;
        }
        // The composite takes the file it is given; it gets a copy, so the recorded file stays where other
        // states of the composite may still refer to it.
        const std::string extension = source.extension().string();
        // substr(1) drops the dot, so ".png" becomes "png". An empty extension or a lone "." asks
        // for a path without one.
        std::string copy =
            twk::NSTemporaryFilePath(extension.size() > 1 ? std::optional(extension.substr(1)) : std::nullopt);
        if (copy.empty() ||
            !std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, ec)) {
            ns::logWarning("Backup recovery: could not copy the file of the " + owner.label + " component \"" + name +
                           "\"");
            std::filesystem::remove(copy, ec);
            continue;
        }
        // When the owner refuses the component nobody else has the copy, so it is deleted here.
        if (!owner.add(copy, *mimetype, name))
            std::filesystem::remove(copy, ec);
    }
}

} // namespace

std::shared_ptr<FetchPageTask> FetchPageTask::initForPage(std::shared_ptr<PageContents> contents,
                                                          std::shared_ptr<PageEditState> editState,
                                                          std::shared_ptr<PageArtworkView> artworkView,
                                                          TWKCommandResponderPtr responder)
{
    return std::make_shared<FetchPageTask>(std::move(contents), std::move(editState), std::move(artworkView),
                                           std::move(responder));
}

FetchPageTask::FetchPageTask(std::shared_ptr<PageContents> contents, std::shared_ptr<PageEditState> editState,
                             std::shared_ptr<PageArtworkView> artworkView, TWKCommandResponderPtr responder)
    : contents_(std::move(contents)), editState_(std::move(editState)), artworkView_(std::move(artworkView)),
      responder_(std::move(responder))
{
    // A fetch in progress completes before the application suspends.
    setCancelOnSuspend(false);
    // Counted from construction, not from start; fetchDone takes the one away again.
    if (contents_)
        contents_->setTaskCount(contents_->taskCount() + 1);
}

FetchPageTask::~FetchPageTask()
{
    // Covers a task that is destroyed before fetchDone has run.
    stopObserving();
}

void FetchPageTask::setRecoveryComponents(ns::DictionaryPtr components, const std::optional<std::string>& svgPath,
                                          const std::optional<std::string>& historyPath)
{
    // Call this before start. The flag makes fetchPage use these paths and not look up the page's
    // components. The type is set even without an SVG path, so the read still runs and a history
    // or an empty artwork can result.
    recovering_ = true;
    components_ = std::move(components);
    artworkPath_ = svgPath.value_or(std::string());
    artworkType_ = PageContents::artworkSVGMimetype();
    historyPath_ = historyPath.value_or(std::string());
}

void FetchPageTask::cancel()
{
    // This flag is the one the readers poll, so setting it stops a read that is already under way.
    cancelRequested_ = true;
    TWKModelTask::cancel();
}

void FetchPageTask::stopObserving()
{
    statusObserver_.disconnect();
}

void FetchPageTask::start()
{
    // A page is drawn with the media: slots the launch left unfilled are filled first.
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    // A page closed before the start would send no further status change, so this case is checked
    // directly.
    if (contents_ && contents_->status() == PageContents::Status::Closed)
        cancel();
    if (contents_ && !statusObserver_.isConnected()) {
        // The callback is held by the page contents; a weak pointer keeps it from prolonging the
        // task's life and lets it do nothing once the task is gone.
        std::weak_ptr<FetchPageTask> weak = std::static_pointer_cast<FetchPageTask>(shared_from_this());
        statusObserver_ = contents_->addObserver("status", [weak](const std::string& keyPath, ns::Object&) {
            auto task = weak.lock();
            if (task && keyPath == "status" && task->contents_->status() == PageContents::Status::Closed)
                task->cancel();
        });
    }
    performStep(selector(&FetchPageTask::restoreComponents, "restoreComponents"));
}

void FetchPageTask::restoreComponents()
{
    auto page = contents_ ? contents_->page() : nullptr;
    auto project = page ? page->parentProject() : nullptr;
    // Without recorded components, as in an ordinary fetch, this step changes nothing.
    if (!skipping() && components_ && page && project) {
        ComponentOwner projectOwner{"project",
                                    [&] { return project->allComponentNames(); },
                                    [&](const std::string& name) { return project->getComponent(name) != nullptr; },
                                    [&](const std::string& name) { project->removeComponentWithName(name); },
                                    [&](const std::string& file, const std::string& type, const std::string& name) {
                                        return project->addComponentWithFile(file, type, name) != nullptr;
                                    },
                                    project->componentDirectory()};
        restoreList(projectOwner, components_->objectForKey("project"));
        ComponentOwner pageOwner{"page",
                                 [&] { return page->allComponentNames(); },
                                 [&](const std::string& name) { return page->getComponent(name) != nullptr; },
                                 [&](const std::string& name) { page->removeComponentWithName(name); },
                                 [&](const std::string& file, const std::string& type, const std::string& name) {
                                     return page->addComponentWithFile(file, type, name) != nullptr;
                                 },
                                 page->componentDirectory()};
        restoreList(pageOwner, components_->objectForKey("page"));
        // The component changes above can alter the set of brushes, and fetchPageContents reads
        // the brush map later, so the refresh belongs between the two.
        if (auto brushes = contents_->brushesManager())
            brushes->refreshBrushes();
    }
    performStep(selector(&FetchPageTask::fetchPage, "fetchPage"));
}

void FetchPageTask::fetchPage()
{
    std::shared_ptr<ns::Operation> operation;
    if (!skipping()) {
        auto page = contents_ ? contents_->page() : nullptr;
        // In recovery the paths are already set and must not be replaced by the page's current
        // files.
        if (!recovering_ && page) {
            // SVG is preferred; FXG is looked up only when the page has no SVG component.
            auto component = page->getComponent(PageContents::artworkSVGFilename());
            if (!component)
                component = page->getComponent(PageContents::artworkFXGFilename());
            if (component) {
                artworkPath_ = component->filePath().value_or(std::string());
                artworkType_ = component->mimetype().value_or(std::string());
            }
            if (auto history = page->getComponent(PageContents::historyFilename()))
                historyPath_ = history->filePath().value_or(std::string());
        }
        // A page with no artwork component has no type, so no read is scheduled and fetchDone
        // leaves the artwork in the contents as it is.
        if (!artworkType_.empty())
            operation = invocationOperation(&FetchPageTask::fetchPageContents, "fetchPageContents");
    }
    performStep(selector(&FetchPageTask::fetchDone, "fetchDone"), operation);
}

// Ends in one of three ways: artwork_ is set, error_ is set, or neither is set because the read
// was stopped. The page itself is only read here, never changed.
void FetchPageTask::fetchPageContents()
{
    if (error_ || cancelRequested_)
        return;
    try {
        // Built in a local variable, so an early return or an exception discards a partly read
        // artwork.
        auto artwork = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        TaskProgress progress(cancelRequested_);
        if (!artworkPath_.empty()) {
            std::map<std::string, std::string> imageMap;
            auto page = contents_->page();
            for (const std::string& name : contents_->getImageComponentNames()) {
                auto component = page ? page->getComponent(name) : nullptr;
                auto path = component ? component->filePath() : std::nullopt;
                // An image without a file is left out of the map and doesn't fail the read.
                if (path)
                    imageMap[name] = *path;
            }
            ProjectBrushesManager::BrushMap brushMap;
            if (auto brushes = contents_->brushesManager())
                brushes->getBrushMap(&brushMap);
            artwork::ZintelArtworkFactory factory(*artwork, std::move(imageMap), std::move(brushMap));
            // Only the exact FXG type selects that reader; every other type is read as SVG.
            const bool complete = artworkType_ == PageContents::artworkFXGMimetype()
                                      ? artwork::FXGSerialization(*artwork).load(artworkPath_, factory, progress)
                                      : artwork::SVGSerialization(*artwork).load(artworkPath_, factory, progress);
            // An incomplete load isn't recorded as an error; artwork_ simply stays empty.
            if (!complete)
                return;
        }
        if (!historyPath_.empty()) {
            auto& layer = artwork->layers().childAt(kDrawingLayer);
            auto* partition = dynamic_cast<artwork::Partition*>(layer.collective());
            if (!partition)
                throw std::logic_error("the drawing layer has no partition");
            // Emptied first, so the journal holds only what the history file contributes.
            partition->journal().clear();
            if (!partition->parseHistoryFromFile(historyPath_, progress))
                return;
        } else {
            // A page without a saved history still needs one on the drawing layer, so a new one is
            // created.
            artwork::ArtworkHistoryFactory(*artwork).create(kDrawingLayer);
        }
        artwork_ = std::move(artwork);
    } catch (const base::Progress::Cancel&) {
        // A cancelled read is no failure.
    } catch (const std::exception& e) {
        // The exception is stored and goes no further; fetchDone turns it into the responder's
        // fault.
        error_ = base::NSErrorWithException(e);
    }
}

void FetchPageTask::fetchDone()
{
    // From here a change to Closed no longer cancels this task.
    stopObserving();
    if (error_) {
        // A failed page is also marked Loaded, but no artwork is set and no view is attached.
        // After a cancel without an error the status is left alone.
        contents_->setStatus(PageContents::Status::Loaded);
    } else if (!isCancelled()) {
        if (artwork_)
            contents_->setArtwork(std::move(artwork_));
        auto page = contents_->page();
        if (artworkView_) {
            // Maps each "state_" component name to its file path, leaving out those without a
            // file.
            auto states = ns::Dictionary::create();
            if (page) {
                for (const std::string& name : page->allComponentNamesWithPrefix("state_")) {
                    auto component = page->getComponent(name);
                    if (auto path = component ? component->filePath() : std::nullopt)
                        states->setObject(*path, name);
                }
            }
            artworkView_->attachPage(contents_, editState_, states);
        }
        // Set after the artwork and the view, so whoever watches the status finds both in place.
        contents_->setStatus(PageContents::Status::Loaded);
        if (editState_)
            editState_->updateUndoRedoCounts();
        auto project = contents_->project();
        auto metadata = project ? project->metadata() : nullptr;
        // The metadata flag limits the event to the first page opened in a project, and marking
        // the project for saving makes that last beyond this session. Recovery neither sends the
        // event nor sets the flag.
        if (!recovering_ && metadata && !metadata->objectForKey(kAnyPageEverOpenedKey).boolValue()) {
            AnalyticService::trackWorkflow(kAnalyticProjectWorkflow, kAnalyticProjectActionFirstPageOpenedValue,
                                           std::nullopt, std::nullopt);
            metadata->setObject(true, kAnyPageEverOpenedKey);
            project->setNeedsSave(true);
        }
        if (auto autosave = AutoSaveManager::instance())
            autosave->registerPage(contents_);
    }
    // Runs after success, failure and cancel alike, balancing the increment in the constructor.
    contents_->setTaskCount(contents_->taskCount() - 1);
    // Nothing reaches the page after this: an artwork read after a cancel goes with the task.
    artwork_.reset();

    if (error_) {
        // An error already in the command domain is passed on unchanged; others are wrapped with a
        // message for the user.
        if (error_->domain() != twk::kCommandErrorDomain)
            error_ = twk::NSCommandFailed("$$$/EditPageHandler/OpenFailed=Could not open the page.", error_);
        if (responder_)
            responder_->fault(error_);
    } else if (responder_) {
        // A cancelled task without an error also arrives here, so a result alone doesn't prove
        // that the page was loaded.
        responder_->result(std::any());
    }
    performStep(finishSelector());
}
