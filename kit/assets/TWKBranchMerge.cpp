/*
 * Merges two versions of a composite three ways: changes of the current branch go into the result,
 * which arrives holding the pulled version, and both are measured against the base, which may be
 * null. Comparisons give 0 for no change, 1 for changes on the current side, 2 for the pulled side
 * and 3 for both. mergeBranches acts on this code for each current page, then for pulled pages
 * missing from the current branch, and last for the root. Only the result is edited, and an error
 * can leave it partly merged.
 */
#include "kit/assets/TWKBranchMerge.h"

#include "kit/Paths.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

#include <map>
#include <unordered_set>
#include <string_view>

namespace twk {

namespace {

using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;

const std::optional<std::string> kModified(VoruzaDCXAssetStateModified);
const std::optional<std::string> kPendingDelete(VoruzaDCXAssetStatePendingDelete);

enum Change { Local, Remote, Conflict };

// Adds one finding to the code so far. Local after 2, or Remote after 1, makes 3, and repeating
// the same side changes nothing. No step leads down from 3, so callers can stop there.
void record(int& code, Change change)
{
    if (change == Conflict)
        code = 3;
    else if (change == Local)
        code = code == 0 ? 1 : code == 2 ? 3 : code;
    else
        code = code == 0 ? 2 : code == 1 ? 3 : code;
}

// The comparison reads many text fields: where they lie in the tree, without copies.
const std::string& idKey()
{
    return voruzadcx::keyString<VoruzaDCXIdManifestKey>();
}
const std::string& stateKey()
{
    return voruzadcx::keyString<VoruzaDCXStateManifestKey>();
}
const std::string& versionKey()
{
    return voruzadcx::keyString<VoruzaDCXVersionManifestKey>();
}

// Points into the component's own dictionary, so use it only while that component lives unedited;
// null when the key holds no text.
const std::string* textOf(const VoruzaDCXComponent& component, const std::string& key)
{
    return component.dict()->objectForKey(key).string();
}

bool textIs(const std::string* text, std::string_view value)
{
    return text && *text == value;
}

// An absent version, or the version of an absent component, never equals anything.
bool sameVersion(const VoruzaDCXComponent* a, const VoruzaDCXComponent* b)
{
    if (!a || !b)
        return false;
    const std::string* va = textOf(*a, versionKey());
    const std::string* vb = textOf(*b, versionKey());
    return va && vb && *va == *vb;
}

// A branch's component table, taken once for a comparison, which edits nothing.
class ComponentTable {
public:
    // Sharing ownership of the manifest keeps it alive while raw pointers from find() are in use.
    // For a null branch, find() gives nullptr for any id.
    explicit ComponentTable(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch)
        : manifest_(branch ? branch->manifest() : nullptr)
    {
    }
    // Searches the whole branch and not one page, so a component listed under another page is
    // found as well.
    const VoruzaDCXComponent* find(const std::string* id) const
    {
        if (!manifest_ || !id)
            return nullptr;
        auto found = manifest_->allComponents().find(*id);
        return found == manifest_->allComponents().end() ? nullptr : found->second.get();
    }

private:
    std::shared_ptr<VoruzaDCXManifest> manifest_;
};

ComponentPtr lookup(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const std::optional<std::string>& id)
{
    return branch && id ? branch->getComponentWithId(*id) : nullptr;
}

bool metadataDiffers(const ns::Value& mine, const ns::Value& theirs)
{
    if (!mine.isNull())
        return theirs.isNull() || !(mine == theirs);
    return !theirs.isNull();
}

// Called once the components show no change. A page that is new, renamed or has other metadata
// than in the base gives 1; without a base, any page does.
int compareCurrentNode(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& base,
                       const std::string& key)
{
    auto old = base && node->nodeId() ? base->getChildWithId(*node->nodeId()) : nullptr;
    if (!old || node->name() != old->name() || metadataDiffers(node->valueForKey(key), old->valueForKey(key)))
        return 1;
    return 0;
}

// Here the page is missing from the current branch. If it still equals the base, that absence is
// the only change, a local one, hence 1. A changed or new page gives 2, as does any page without a
// base, which keeps it from being removed.
int comparePulledNode(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& base,
                      const std::string& key)
{
    auto old = base && node->nodeId() ? base->getChildWithId(*node->nodeId()) : nullptr;
    if (!old || node->name() != old->name() || metadataDiffers(node->valueForKey(key), old->valueForKey(key)))
        return 2;
    return 1;
}

// Callers test only the error pointer, so a call that failed without setting one must still yield
// a non-null error.
ns::ErrorPtr failure(const ns::ErrorPtr& error)
{
    return error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
}

// The name a merged node or composite takes: a rename on one side only survives the other side's changes of
// its content; when both renamed, or the base is not known, the local name wins.
std::optional<std::string> mergedName(const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                      const std::optional<std::string>& old, bool oldKnown)
{
    // With old "A", mine "A" and theirs "B", the result is "B"; with mine "C" it is "C". oldKnown
    // is separate because a known base node may itself have no name.
    return oldKnown && mine == old ? theirs : mine;
}

// Puts `name` on the result's copy of a node, keeping the rest of what it holds.
void renameNode(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result, const NodePtr& node,
                const std::optional<std::string>& name)
{
    if (node->name() == name)
        return;
    auto renamed = node->mutableCopy();
    renamed->setName(name);
    result->updateChild(renamed, nullptr);
}

} // namespace

int compareComponents(const std::optional<std::vector<ComponentPtr>>& currentComponents,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                      const std::optional<std::vector<ComponentPtr>>& pulledComponents,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& pulled,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& base)
{
    // The tables are taken anew in each call, since the result is edited between calls. A missing
    // component list skips its loop, but lookups by id still see the whole branch.
    const ComponentTable currentTable(current), pulledTable(pulled), baseTable(base);
    int code = 0;
    std::unordered_set<std::string> seen;
    if (currentComponents)
        for (auto& mine : *currentComponents) {
            const std::string* id = textOf(*mine, idKey());
            const VoruzaDCXComponent* theirs = pulledTable.find(id);
            const VoruzaDCXComponent* old = baseTable.find(id);
            const std::string* state = textOf(*mine, stateKey());
            const std::string* theirState = theirs ? textOf(*theirs, stateKey()) : nullptr;
            // Untouched here, so any difference comes from the pulled side: gone, deleted, or at
            // another version. For example, v1 here and v2 there records Remote, v1 on both sides
            // nothing.
            if (textIs(state, VoruzaDCXAssetStateUnmodified)) {
                if (!theirs || textIs(theirState, VoruzaDCXAssetStateCommittedDelete))
                    record(code, Remote);
                else if (textIs(theirState, VoruzaDCXAssetStateUnmodified) && !sameVersion(mine.get(), theirs))
                    record(code, Remote);
            } else if (textIs(state, VoruzaDCXAssetStateModified)) {
                // Edited here. If the pulled version still equals the base (v1 and v1), the edit
                // stands alone and is Local; if it moved to v2, or the base lacks the component,
                // it is a Conflict. A deletion on the pulled side conflicts too.
                if (!theirs)
                    record(code, mine->isBound() ? Conflict : Local);
                else if (textIs(theirState, VoruzaDCXAssetStateUnmodified))
                    record(code, sameVersion(theirs, old) ? Local : Conflict);
                else if (textIs(theirState, VoruzaDCXAssetStateCommittedDelete))
                    record(code, Conflict);
            } else {
                // Other states, such as a pending delete, are left out of `seen`, so the second
                // loop can judge them from the pulled side.
                continue;
            }
            if (id)
                seen.insert(*id);
            if (code == 3)
                return 3;
        }
    if (pulledComponents)
        for (auto& theirs : *pulledComponents) {
            const std::string* id = textOf(*theirs, idKey());
            if (id && seen.count(*id))
                continue;
            if (!textIs(textOf(*theirs, stateKey()), VoruzaDCXAssetStateUnmodified))
                continue;
            // Looked up in the whole current branch, so a component that moved to another page
            // does not count as deleted here.
            const VoruzaDCXComponent* mine = currentTable.find(id);
            const VoruzaDCXComponent* old = baseTable.find(id);
            if (mine) {
                // A local "committedDelete" records nothing, as "unmodified" and "modified" do.
                if (textIs(textOf(*mine, stateKey()), VoruzaDCXAssetStatePendingDelete))
                    record(code, sameVersion(theirs.get(), old) ? Local : Conflict);
            } else if (old) {
                // Gone here but known to the base: Local if the pulled side left it alone,
                // Conflict if it changed there meanwhile. Unknown to the base as well, it is new
                // on the pulled side and counts as Remote.
                record(code, sameVersion(theirs.get(), old) ? Local : Conflict);
            } else {
                record(code, Remote);
            }
            if (code == 3)
                return 3;
        }
    return code;
}

ns::ErrorPtr resolveNodeConflict(const std::shared_ptr<VoruzaDCXCompositeBranch>& current, const NodePtr& node,
                                 const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result, long index,
                                 const std::string& /*metadataKey*/)
{
    // The node carries its metadata along; the copy keeps what the user deleted deleted.
    ns::ErrorPtr error;
    // The fresh id lets the local copy stand beside a pulled page that has the original id, so
    // neither version is lost.
    if (!result->copyChildAsNewNode(node, current, nullptr, (unsigned long)index, twk::GuidString(), &error))
        return failure(error);
    return nullptr;
}

namespace {

// The current branch's pages merged into the result, in order; the ids of those it merged go into `handled`.
ns::ErrorPtr mergeCurrentPages(const std::vector<NodePtr>& currentPages,
                               const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                               const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                               const std::shared_ptr<VoruzaDCXCompositeBranch>& base, const std::string& metadataKey,
                               std::unordered_set<std::string>& handled)
{
    long index = 0;
    // The merge edits only the result: the current branch's table stays valid throughout.
    const ComponentTable currentTable(current);

    for (auto& page : currentPages) {
        auto id = page->nodeId().value_or("");
        auto pulled = result->getChildWithId(id);
        // The current branch is only read: its page's components are listed once.
        const auto mineOfPage = current->getComponentsOf(page);
        // The page is looked up in the result by id; if it is absent there, no pulled list is
        // passed, and its unmodified components count as removed on the pulled side.
        int code = compareComponents(
            mineOfPage, current, pulled ? std::optional(result->getComponentsOf(pulled)) : std::nullopt, result, base);
        if (code == 0)
            code = compareCurrentNode(page, base, metadataKey);
        auto old = base ? base->getChildWithId(id) : nullptr;
        const auto name =
            pulled ? mergedName(page->name(), pulled->name(), old ? old->name() : std::nullopt, old != nullptr)
                   : page->name();
        ns::ErrorPtr error;
        // Code 2 keeps the pulled content and carries over only a local rename. A page the pulled
        // side dropped matches no branch and stays gone.
        if (code == 2 && pulled) {
            renameNode(result, pulled, name);
        } else if (code == 3) {
            error = resolveNodeConflict(current, page, result, index, metadataKey);
        } else if (code == 1 && pulled) {
            // This writes the local node, name included, over the pulled one. The node is then
            // fetched again and given the merged name, or a rename made only on the pulled side
            // would be lost.
            result->updateChild(page, nullptr);
            if (auto updated = result->getChildWithId(id))
                renameNode(result, updated, name);
            // Updating and copying below would not take anything away, so components deleted here
            // have to be removed explicitly.
            for (auto& theirs : result->getComponentsOf(pulled)) {
                const VoruzaDCXComponent* mine = currentTable.find(textOf(*theirs, idKey()));
                if (!mine || textIs(textOf(*mine, stateKey()), VoruzaDCXAssetStatePendingDelete))
                    result->removeComponent(theirs);
            }
            for (auto& mine : mineOfPage) {
                // An id found anywhere in the result is updated in place; otherwise the component
                // is copied under the pulled page.
                ComponentPtr done = lookup(result, mine->componentId())
                                        ? result->updateComponent(mine, current, &error)
                                        : result->copyComponent(mine, current, pulled, &error);
                if (!done) {
                    error = failure(error);
                    break;
                }
            }
        } else if (code == 1) {
            if (!result->copyChild(page, current, nullptr, (unsigned long)index, &error))
                error = failure(error);
        }
        if (error)
            return error;
        // Recorded whatever the code was, so the later pass over pulled pages leaves this one
        // alone.
        handled.insert(id);
        if (pulled)
            ++index;
    }
    return nullptr;
}

// A pulled page the current branch does not hold goes where the current branch deleted it.
void dropPulledPagesDeletedHere(const std::vector<NodePtr>& pulledPages,
                                const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                                const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                                const std::shared_ptr<VoruzaDCXCompositeBranch>& base, const std::string& metadataKey,
                                const std::unordered_set<std::string>& handled)
{
    for (auto& page : pulledPages) {
        if (handled.count(page->nodeId().value_or("")))
            continue;
        // With no current list, only the pulled components are judged. All at the base's version
        // gives 1 and the page is removed; one newer among them gives 3 and it stays, so work done
        // on the pulled side survives the local deletion.
        int code = compareComponents(std::nullopt, current, result->getComponentsOf(page), result, base);
        if (code == 0)
            code = comparePulledNode(page, base, metadataKey);
        if (code == 1)
            result->removeChild(page);
    }
}

// The root's components: theirs that the current branch no longer holds go where the root is taken as changed here,
// and each of its modified ones, but the metadata, is copied or updated into the result.
ns::ErrorPtr mergeRootComponents(const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                                 const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result, int code)
{
    // Root components are paired by name, not id; of several with the same name the last one
    // listed counts.
    std::map<std::string, ComponentPtr> mine, theirs;
    for (auto& component : current->getComponentsOf(nullptr))
        mine[component->name().value_or("")] = component;
    for (auto& component : result->getComponentsOf(nullptr))
        theirs[component->name().value_or("")] = component;
    // Only when the pulled side changed nothing does absence here mean deletion. With code 3 a
    // component missing here may be new there, so it is kept.
    if (code == 1)
        for (auto& component : result->getComponentsOf(nullptr)) {
            auto local = mine.find(component->name().value_or(""));
            if (local == mine.end() || local->second->state() == kPendingDelete)
                result->removeComponent(component);
        }
    ns::ErrorPtr error;
    for (auto& component : current->getComponentsOf(nullptr)) {
        if (component->relationship() == std::optional<std::string>("metadata") || component->state() != kModified)
            continue;
        ComponentPtr found;
        if (auto pulled = theirs.find(component->name().value_or("")); pulled != theirs.end()) {
            found = pulled->second;
            // Same name under another id: the pulled component gives way to the local one, which
            // is then updated if the result holds its id elsewhere and copied if not.
            if (found->componentId() != component->componentId()) {
                result->removeComponent(found);
                found = lookup(result, component->componentId());
            }
        }
        ComponentPtr done = found ? result->updateComponent(component, current, &error)
                                  : result->copyComponent(component, current, nullptr, &error);
        if (!done) {
            error = failure(error);
            break;
        }
    }
    return error;
}

} // namespace

ns::ErrorPtr mergeBranches(const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                           const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                           const std::shared_ptr<VoruzaDCXCompositeBranch>& base, const std::string& metadataKey)
{
    auto currentPages = current->getChildrenOf(nullptr);
    // Listed before the merge edits the result, so copies it adds under fresh ids are not examined
    // for removal afterwards.
    auto pulledPages = result->getChildrenOf(nullptr);
    std::unordered_set<std::string> handled;
    if (auto error = mergeCurrentPages(currentPages, current, result, base, metadataKey, handled))
        return error;
    dropPulledPagesDeletedHere(pulledPages, current, result, base, metadataKey, handled);

    int code =
        compareComponents(current->getComponentsOf(nullptr), current, result->getComponentsOf(nullptr), result, base);
    // Unchanged components still leave the composite's own name and metadata to compare; without a
    // base they count as changed here.
    if (code == 0)
        code = !base || current->name() != base->name() ||
                       metadataDiffers(current->valueForKey(metadataKey), base->valueForKey(metadataKey))
                   ? 1
                   : 0;
    const auto name = mergedName(current->name(), result->name(), base ? base->name() : std::nullopt, base != nullptr);
    if (code == 2 && result->name() != name)
        result->setName(name);
    if (code != 1 && code != 3)
        return nullptr;

    // Name and metadata are set even if a component failed, and the error is returned after that.
    ns::ErrorPtr error = mergeRootComponents(current, result, code);
    result->setName(name);
    // The local metadata replaces the pulled one, and its absence removes the key. The deep copy
    // keeps the result from sharing values with the current branch.
    auto metadata = current->valueForKey(metadataKey);
    if (metadata.isNull())
        result->removeValueForKey(metadataKey);
    else
        result->setValue(metadata.deepCopy(), metadataKey);
    return error;
}

} // namespace twk
