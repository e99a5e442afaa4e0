#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the album browser and the photo grid share: their texts by bundle, the device's kind and the network's
// state, the pictures they decode and the cross-dissolve their grids reload in.
namespace voruzaphoto {

// A text of the photo browser's, the asset browser's or the kit's common bundle; the key itself when the bundle
// has no translation.
std::string photoText(const std::string& key);
std::string assetBrowserText(const std::string& key);
std::string commonText(const std::string& key);

// The grids' reloads cross-dissolve this long.
inline constexpr double kDissolveSeconds = 0.2;
// The text grey of the cells' names and messages.
inline const ui::Color kLabelColour{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

bool isPad();
// The status bar's orientation; portrait without an application.
ui::InterfaceOrientation statusBarOrientation();
bool isOnline();

// The picture kept decoded under the key (a photo's renditionImageKey), or none; never decodes.
std::optional<cg::Image> keptPicture(const std::string& key);
// The picture the data holds, decoded off the main thread under the key (at once when it was decoded already):
// `done` gets it on the main thread, or none for no data or data that is no picture.
void pictureOf(const std::string& key, const std::optional<ns::Data>& data,
               std::function<void(const std::optional<cg::Image>&)> done);

// The view's changes shown as a cross-dissolve of `seconds`; the completion runs once it has played.
void transitionCrossDissolve(const std::shared_ptr<ui::View>& view, double seconds,
                             const std::function<void()>& changes, std::function<void()> completion);

} // namespace voruzaphoto
