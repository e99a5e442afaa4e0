/*
 * Ties a layered document's DCX composite to the path of its PSD. The path is hashed into the
 * composite's id, and the href is built from that id, so both have to be rewritten whenever the
 * path changes. The factories create or load the DCX composite and wrap it, and `setPsdHref` later
 * moves it to another path. Branch accessors ask the DCX composite for its branch on each call and
 * repoint a cached view at it, while the pull, push, commit and removal calls go straight through.
 */
#include "model/assets/psd/composites/VoruzaPSDComposite.h"

#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"
#include "platform/security/Digest.h"

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// "/files/a/b.psd" gives "b.psd"; text without a slash comes back whole, and a trailing slash
// gives an empty string.
std::string compositeLastPathComponent(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string VoruzaPSDComposite::compositeIdForPSDHref(const std::string& psdHref)
{
    // Rooting and decoding make spellings of one path agree: "a%20b.psd" and "/a b.psd" both hash
    // "/a b.psd". The "/files" root is not added here, so "/a.psd" and "/files/a.psd" get
    // different ids.
    std::string rooted = startsWith(psdHref, "/") ? psdHref : "/" + psdHref;
    // Text that cannot be decoded is hashed as it stands, so an id always results.
    std::string decoded = ns::percentDecode(rooted).value_or(rooted);
    auto digest = sec::md5(std::string_view(decoded));
    return sec::hexString(digest);
}

std::string VoruzaPSDComposite::hrefForCompositeId(const std::string& compositeId)
{
    return std::string(VoruzaPSDCompositeHrefPrefix) + "/" + compositeId;
}

VoruzaPSDComposite::VoruzaPSDComposite(std::shared_ptr<VoruzaDCXComposite> composite)
    : dcxComposite_(std::move(composite))
{
    // A null composite is tolerated here and by the branch accessors; the other members that use
    // it need a real one.
    if (dcxComposite_)
        dcxComposite_->setInitializeMetadataFromManifest(false);
}

VoruzaPSDComposite::Ptr VoruzaPSDComposite::compositeWithName(const std::string& name, const OptString& andPath,
                                                              const cg::Rect& andBounds)
{
    auto dcx = VoruzaDCXComposite::compositeWithName(name, std::string(VoruzaPSDCompositeType), andPath, std::nullopt,
                                                     std::nullopt, nullptr);
    if (!dcx)
        return nullptr;
    auto composite = std::make_shared<VoruzaPSDComposite>(dcx);
    if (auto id = dcx->compositeId())
        dcx->setHref(hrefForCompositeId(*id));
    auto current = composite->current();
    current->mutableDcxBranch()->setValue(VoruzaPSDCompositeVersion, VoruzaPSDCompositeVersionKey);
    current->setBounds(andBounds);
    // Comes last, so the version and bounds written above do not leave the new composite marked as
    // changed.
    current->mutableDcxBranch()->setCompositeState(VoruzaDCXAssetStateUnmodified);
    return composite;
}

VoruzaPSDComposite::Ptr VoruzaPSDComposite::compositeWithPSDHref(const OptString& psdHref, const OptString& andPath)
{
    auto dcx = VoruzaDCXComposite::compositeFromHref(std::nullopt, std::nullopt, andPath, nullptr);
    if (!dcx)
        return nullptr;
    auto composite = std::make_shared<VoruzaPSDComposite>(dcx);
    // Stored directly rather than through `setPsdHref`, so no root is added and no binding is
    // reset. Without a path, the id and href are left alone too.
    composite->psdHref_ = psdHref;
    if (psdHref)
        composite->setIdentityFromPSDHref(*psdHref);
    return composite;
}

VoruzaPSDComposite::Ptr VoruzaPSDComposite::compositeWithPath(const std::string& path, ns::ErrorPtr* andError)
{
    auto dcx = VoruzaDCXComposite::compositeFromPath(path, nullptr, andError);
    if (!dcx)
        return nullptr;
    auto composite = std::make_shared<VoruzaPSDComposite>(dcx);
    // An href loaded with the composite wins; one is derived from the id only when it is missing.
    if (!dcx->href())
        if (auto id = dcx->compositeId())
            dcx->setHref(hrefForCompositeId(*id));
    return composite;
}

void VoruzaPSDComposite::setIdentityFromPSDHref(const std::string& psdHref)
{
    std::string id = compositeIdForPSDHref(psdHref);
    dcxComposite_->setCompositeId(id);
    dcxComposite_->setHref(hrefForCompositeId(id));
}

VoruzaPSDComposite::OptString VoruzaPSDComposite::psdHref()
{
    if (psdHref_)
        return psdHref_;
    auto branch = current();
    auto dcx = branch ? branch->mutableDcxBranch() : nullptr;
    ns::DictionaryPtr links = dcx ? dcx->links() : nullptr;
    ns::DictionaryPtr source = links ? links->objectForKey(VoruzaPSDCompositeSourceLinkKey).dictionary() : nullptr;
    // A missing branch, link or href leaves the field empty, so the next call looks again; a found
    // href is cached and later link changes are not seen.
    if (source)
        if (const std::string* href = source->objectForKey(VoruzaPSDCompositeLinkHrefKey).string())
            psdHref_ = *href;
    return psdHref_;
}

namespace {

// Under the files root unless it already names the files or the temporary root.
std::string normalisedPSDHref(const std::string& psdHref)
{
    // "a.psd" and "/a.psd" both become "/files/a.psd", while "/temp/a.psd" stays as it is.
    if (startsWith(psdHref, "/files/") || startsWith(psdHref, "/temp/"))
        return psdHref;
    return startsWith(psdHref, "/") ? "/files" + psdHref : "/files/" + psdHref;
}

} // namespace

void VoruzaPSDComposite::setPsdHref(const std::string& psdHref)
{
    // Both sides in their stored form: a short name bound again is the same file, and its server copy stays.
    const std::string path = normalisedPSDHref(psdHref);
    if (auto bound = this->psdHref(); bound && normalisedPSDHref(*bound) == path)
        return;
    psdHref_ = path;
    // Precedes the new id and href, so the reset cannot undo them.
    dcxComposite_->resetBinding();
    std::string id = compositeIdForPSDHref(path);
    dcxComposite_->setCompositeId(id);
    if (auto branch = current()) {
        auto dcx = branch->mutableDcxBranch();
        if (ns::DictionaryPtr links = dcx->links()) {
            // Edits a copy and sets it back, leaving the branch's own dictionary untouched. If the
            // old source link stayed, a composite reloaded from disk, which starts with no cached
            // path, would report the previous PSD.
            auto kept = links->deepCopy();
            kept->removeObjectForKey(VoruzaPSDCompositeSourceLinkKey);
            dcx->setLinks(kept);
        }
    }
    dcxComposite_->setHref(hrefForCompositeId(id));
    if (auto branch = current())
        branch->setName(compositeLastPathComponent(path));
}

std::shared_ptr<VoruzaPSDCompositeMutableBranch> VoruzaPSDComposite::current()
{
    auto branch = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!branch) {
        current_ = nullptr;
        return nullptr;
    }
    // Reuses the same view object, so a pointer a caller kept from an earlier call follows to the
    // new branch. Once the branch is gone the view is dropped, and a later branch gets a fresh
    // one.
    if (current_)
        current_->setMutableDcxBranch(branch);
    else
        current_ = VoruzaPSDCompositeMutableBranch::psdCompositeBranchWithMutableDCXBranch(branch);
    return current_;
}

namespace {

// Takes the cached member by reference and clears, repoints or creates it, as `current()` does for
// the mutable view.
void rebind(std::shared_ptr<VoruzaPSDCompositeBranch>& view, std::shared_ptr<VoruzaDCXCompositeBranch> branch)
{
    if (!branch)
        view = nullptr;
    else if (view)
        view->setDcxBranch(std::move(branch));
    else
        view = VoruzaPSDCompositeBranch::psdCompositeBranchWithDCXBranch(std::move(branch));
}

} // namespace

std::shared_ptr<VoruzaPSDCompositeBranch> VoruzaPSDComposite::pulled()
{
    rebind(pulled_, dcxComposite_ ? dcxComposite_->pulled() : nullptr);
    return pulled_;
}

std::shared_ptr<VoruzaPSDCompositeBranch> VoruzaPSDComposite::pushed()
{
    rebind(pushed_, dcxComposite_ ? dcxComposite_->pushed() : nullptr);
    return pushed_;
}

// The result and error are the DCX composite's own; cached views are not touched here and catch up
// at the next accessor call.
bool VoruzaPSDComposite::resolvePulledBranchWithError(ns::ErrorPtr* withError)
{
    return dcxComposite_->resolvePullWithBranch(nullptr, withError);
}

bool VoruzaPSDComposite::acceptPushWithError(ns::ErrorPtr* withError)
{
    return dcxComposite_->acceptPushWithError(withError);
}

bool VoruzaPSDComposite::commitChangesWithError(ns::ErrorPtr* withError)
{
    return dcxComposite_->commitChangesWithError(withError);
}

bool VoruzaPSDComposite::removeLocalStorage(ns::ErrorPtr* withError)
{
    return dcxComposite_->removeLocalStorage(withError);
}
