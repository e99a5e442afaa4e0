#pragma once

#include "platform/foundation/Device.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/base/GXLocalization.h"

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

} // namespace voruzapublishsharemenu
