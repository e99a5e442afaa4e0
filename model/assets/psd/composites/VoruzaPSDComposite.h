#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComposite;
class VoruzaPSDCompositeBranch;
class VoruzaPSDCompositeMutableBranch;

// A layered PSD document held as a composite, bound to the path of its PSD file in cloud storage. The
// composite's id is the MD5 of that path, and its href "assets/psd/<id>".
class VoruzaPSDComposite {
public:
    using Ptr = std::shared_ptr<VoruzaPSDComposite>;
    using OptString = std::optional<std::string>;

    // A new local composite of that size, unbound and unmodified.
    static Ptr compositeWithName(const std::string& name, const OptString& andPath, const cg::Rect& andBounds);
    // An empty composite for the PSD at that path, to pull into; the path is kept as given.
    static Ptr compositeWithPSDHref(const OptString& psdHref, const OptString& andPath);
    // Nil with the composite model's error when the folder does not load.
    static Ptr compositeWithPath(const std::string& path, ns::ErrorPtr* andError);

    explicit VoruzaPSDComposite(std::shared_ptr<VoruzaDCXComposite> composite);

    // The bound path, else the current branch's "source" link (then kept as the bound path).
    OptString psdHref();
    // Binds to another PSD: paths outside "/files/" and "/temp/" go under "/files"; the server binding and the
    // "source" link are dropped, and the id, href and name follow the path. The same path again changes nothing.
    void setPsdHref(const std::string& psdHref);

    const std::shared_ptr<VoruzaDCXComposite>& dcxComposite() const { return dcxComposite_; }
    // Views of the branches, rebound to whatever branch the composite holds now; nil without one.
    std::shared_ptr<VoruzaPSDCompositeMutableBranch> current();
    std::shared_ptr<VoruzaPSDCompositeBranch> pulled();
    std::shared_ptr<VoruzaPSDCompositeBranch> pushed();

    [[nodiscard]] bool resolvePulledBranchWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool acceptPushWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool commitChangesWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool removeLocalStorage(ns::ErrorPtr* withError);

    // 32 lower-case hex digits of the MD5 of the "/"-prefixed, percent-decoded path.
    static std::string compositeIdForPSDHref(const std::string& psdHref);
    static std::string hrefForCompositeId(const std::string& compositeId);

private:
    void setIdentityFromPSDHref(const std::string& psdHref);

    std::shared_ptr<VoruzaDCXComposite> dcxComposite_;
    OptString psdHref_;
    std::shared_ptr<VoruzaPSDCompositeMutableBranch> current_;
    std::shared_ptr<VoruzaPSDCompositeBranch> pulled_;
    std::shared_ptr<VoruzaPSDCompositeBranch> pushed_;
};
