#pragma once

// What the clipboard reads from outside: the favourites listing the service answers, and the local copy any
// application may have put on the general pasteboard. Shared by the fuzz targets and their replay test.
#include "device/clipboard/VoruzaClipboardRequestText.h"
#include "device/clipboard/VoruzaDevicePenCloudPasteboard.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace clipboard::fuzz {

inline void readFavourites(const std::uint8_t* data, std::size_t size)
{
    auto names = clipboard::favouriteNames(ns::Data(data, size));
    if (names)
        for (const auto& name : *names)
            (void)clipboard::pathSegment(name);
}

inline void readLocalCopy(const std::uint8_t* data, std::size_t size)
{
    auto item = VoruzaDevicePenCloudPasteboard::itemFromArchive(ns::Data(data, size));
    if (item && item->content().length() > VoruzaDevicePenPasteboardItem::kMaximumContentLength)
        throw std::logic_error("an item larger than the limit was read");
}

} // namespace clipboard::fuzz
