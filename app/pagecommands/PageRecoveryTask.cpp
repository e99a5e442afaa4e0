/*
 * Chains a fetch of the backup and a save of the result on the main task queue, over contents that
 * the model never sees. The responders of each step lead to the next one or to the failure, and
 * the last step answers the caller. From execute until then the task owns itself through running_,
 * while the callbacks hold weak pointers.
 */
#include "app/pagecommands/PageRecoveryTask.h"

#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "app/pagecommands/FetchPageTask.h"
#include "app/pagecommands/SavePageTask.h"
#include "engine/artwork/Artwork.h"
#include "kit/TWKModelTaskQueue.h"

std::shared_ptr<PageRecoveryTask>
PageRecoveryTask::initForPage(const std::shared_ptr<TWKDocumentAsset>& page,
                              const std::shared_ptr<PageRenditionManager>& renditionManager,
                              TWKCommandResponderPtr responder)
{
    return std::make_shared<PageRecoveryTask>(page, renditionManager, std::move(responder));
}

// Members are initialised in the order of their declaration, so contents_ has to stay declared
// ahead of editState_, which is built from it.
PageRecoveryTask::PageRecoveryTask(const std::shared_ptr<TWKDocumentAsset>& page,
                                   const std::shared_ptr<PageRenditionManager>& renditionManager,
                                   TWKCommandResponderPtr responder)
    : contents_(PageContents::initWithPage(page, renditionManager)),
      editState_(PageEditState::createWithContents(contents_)), responder_(std::move(responder))
{
}

void PageRecoveryTask::execute()
{
    // Requires that a shared pointer already owns the task, as initForPage arranges; otherwise
    // shared_from_this throws.
    running_ = shared_from_this();
    std::weak_ptr<PageRecoveryTask> weak = running_;
    auto task = FetchPageTask::initForPage(contents_, editState_, nullptr,
                                           TWKCommandResponder::withResult(
                                               [weak](const std::any&) {
                                                   if (auto self = weak.lock())
                                                       self->fetched();
                                               },
                                               [weak](const ns::ErrorPtr& error) {
                                                   if (auto self = weak.lock())
                                                       self->failed(error, false);
                                               }));
    task->setRecoveryComponents(components_, svgPath_, std::nullopt);
    TWKModelTaskQueue::mainQueue()->scheduleTask(task);
}

void PageRecoveryTask::fetched()
{
    // Without the changed flag the save would take the drawing as already stored and write neither
    // it nor its history.
    if (contents_->artwork())
        contents_->artwork()->setChanged(true);
    std::weak_ptr<PageRecoveryTask> weak = running_;
    auto task = SavePageTask::initForPage(contents_, nullptr,
                                          TWKCommandResponder::withResult(
                                              [weak](const std::any&) {
                                                  if (auto self = weak.lock())
                                                      self->saved();
                                              },
                                              [weak](const ns::ErrorPtr& error) {
                                                  if (auto self = weak.lock())
                                                      self->failed(error, true);
                                              }));
    // Recovering leaves the save out of the page analytics.
    task->setRecovering(true);
    task->setClosing(true);
    TWKModelTaskQueue::mainQueue()->scheduleTask(task);
}

void PageRecoveryTask::saved()
{
    // Moving the pointer to a local ends the self-ownership but keeps the task alive until the
    // responder has returned.
    auto keep = std::move(running_);
    if (responder_)
        responder_->result(std::any());
}

void PageRecoveryTask::failed(const ns::ErrorPtr& error, bool inSave)
{
    auto keep = std::move(running_);
    // Set before the fault is sent, because the responder reads it to decide whether the backup
    // stays.
    saveFailed_ = inSave;
    if (responder_)
        responder_->fault(error);
}
