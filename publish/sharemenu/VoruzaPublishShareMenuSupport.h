#pragma once

#include "platform/foundation/Device.h"
#include "publish/VoruzaPublish.h"
#include "platform/graphics/Image.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include <any>
#include <memory>
#include <optional>

#include <string>

namespace voruzapublishsharemenu {

// A text of the kit's string table.
inline std::string kitText(const std::string& key, const std::string& comment)
{
    return GXLocalizedStringFromBundle(key, comment, VoruzaPublish::bundle());
}

// A device that reports an idiom other than the phone's: the pad layouts.
inline bool reportsPadIdiom()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    return idiom != ns::Device::Idiom::Phone && idiom != ns::Device::Idiom::Unspecified;
}

inline const std::any* find(const VoruzaPublishShareItem& item, const char* key)
{
    auto found = item.find(key);
    return found == item.end() || !found->second.has_value() ? nullptr : &found->second;
}

// The item's picture, shared or held by value; none for an empty one.
inline std::optional<cg::Image> imageOf(const VoruzaPublishShareItem& item)
{
    const std::any* value = find(item, kVoruzaPublishShareMenuItemKeyImage);
    if (!value)
        return std::nullopt;
    if (auto* shared = std::any_cast<std::shared_ptr<const cg::Image>>(value); shared && *shared)
        return **shared;
    if (auto* plain = std::any_cast<cg::Image>(value); plain && *plain)
        return *plain;
    return std::nullopt;
}

template <class T> std::optional<T> valueOf(const VoruzaPublishShareItem& item, const char* key)
{
    if (const std::any* value = find(item, key))
        if (auto* typed = std::any_cast<T>(value))
            return *typed;
    return std::nullopt;
}

} // namespace voruzapublishsharemenu
