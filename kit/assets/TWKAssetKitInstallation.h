#pragma once

#include "kit/TWKAssetContext.h"

class TWKAssetContext;
class TWKProjectAsset;

// Puts the store's classes behind the application's view of the kit (TWKAssetKit::setShared).
// The program calls it once at start-up.
void TWKInstallAssetKit();

// The store behind one of the kit's context handles; nullptr for another kind of handle.
std::shared_ptr<TWKAssetContext> TWKAssetContextBehind(const std::shared_ptr<TWKAnyAssetContext>& handle);
// The handle the application sees for a context, one per context while it lives.
std::shared_ptr<TWKAnyAssetContext> TWKAssetContextHandle(const std::shared_ptr<TWKAssetContext>& context);

// The project behind one of the kit's project handles, and the one handle of a project; nullptr for none.
std::shared_ptr<TWKProjectAsset> TWKProjectAssetBehind(const std::shared_ptr<TWKAnyProjectAsset>& handle);
std::shared_ptr<TWKAnyProjectAsset> TWKProjectAssetHandle(const std::shared_ptr<TWKProjectAsset>& project);
