#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace voruzaoneup::fuzz {

// Whether the text is whole UTF-8 (no cut sequence).
inline bool wholeText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The digits of a pixel row's number, its grouping left out; -1 when it holds none.
inline long long pixelCount(const std::string& text)
{
    long long value = -1;
    for (char c : text) {
        if (c < '0' || c > '9')
            continue;
        value = (value < 0 ? 0 : value);
        if (value > (1LL << 59))
            return value; // large enough to say "at least one", and one more digit cannot overflow
        value = value * 10 + (c - '0');
    }
    return value;
}

// The info rows of a listed file, with and without a preview size cut from the bytes: the size and both sides
// read as whole text; the sides without a preview, and the width with one, are at least 1 pixel. Returns the
// first broken promise, or the empty string.
inline std::string checkInfoRows(const std::shared_ptr<VoruzaAssetFile>& file, const std::uint8_t* bytes,
                                 std::size_t size)
{
    auto info = VoruzaCommonAssetInfoTableViewController::create();
    info->setFile(file);
    const double previewWidth = size > 0 ? double(bytes[0]) / 7.0 : 0;
    const double previewHeight = size > 1 ? double(bytes[1]) / 3.0 : 0;
    for (ui::Size preview : {ui::Size{}, ui::Size{previewWidth, previewHeight}}) {
        info->setRenditionSize(preview);
        const std::string sizeText = info->sizeText(), width = info->widthText(), height = info->heightText();
        if (!wholeText(sizeText) || !wholeText(width) || !wholeText(height))
            return "an info row that is not whole UTF-8";
        if (sizeText.empty())
            return "a file without a size row";
        if (pixelCount(width) < 1)
            return "a width below one pixel: " + width;
        if (preview.height <= 0 && pixelCount(height) < 1)
            return "a height below one pixel: " + height;
    }
    return {};
}

} // namespace voruzaoneup::fuzz
