/*
 * Runs a chain of steps that turns an image into a stored colour theme: start, extractColors, the
 * queued operation, finishExtract, addImageDone. The operation leaves its results in count_, hex_
 * and error_, and the next step reads them once the operation is done. A failure does not break
 * the chain: it skips the storing, is passed to the responder and the task still finishes.
 */
#include "app/drawing/commands/ExtractColorsTask.h"

#include "app/drawing/tintara/ImageHarmony.h"
#include "app/model/AppDataConstants.h"
#include "app/page/PageContents.h"
#include "engine/base/Fault.h"
#include "kit/TWKCommandError.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/utils/TWKImagePixelData.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/runloop/Operation.h"

#include <algorithm>
#include <exception>
#include <new>

namespace {

constexpr const char kImageColorThemesKey[] = "imageColorThemes";
constexpr const char kExtractionFailedMessage[] = "$$$/ExtractColorsTask/ExtractionFailed=Could not extract colors.";

std::string extractionDate()
{
    ns::DateFormatter formatter;
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone("GMT");
    // Apostrophes mark literal characters. The fixed locale and GMT keep the text independent of
    // the user's settings and make the closing Z true.
    formatter.setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    return formatter.stringFromDate(ns::Date::now());
}

} // namespace

void ExtractColorsTask::start()
{
    error_ = nullptr;
    performStep(selector(&ExtractColorsTask::extractColors, "extractColors"));
}

void ExtractColorsTask::extractColors()
{
    operation_ = invocationOperation(&ExtractColorsTask::extractColorsOperation, "extractColorsOperation");
    // Passing the operation makes this step wait for it, so finishExtract never reads half-written
    // results.
    performStep(selector(&ExtractColorsTask::finishExtract, "finishExtract"), operation_);
}

void ExtractColorsTask::extractColorsOperation()
{
    try {
        auto pixels = TWKImagePixelData::createFromImage(image_, reductionFactor(image_.size()));
        // A missing pixel buffer is thrown so that it takes the same path into error_ as other
        // failures.
        if (!pixels)
            throw std::bad_alloc();
        std::int32_t coords[2 * 5];
        count_ = 0;
        tintara::extractColorFromImage(pixels->data().data(), pixels->xsize(), pixels->ysize(), &count_, hex_.data(),
                                       coords, 0);
    } catch (const std::exception& exception) {
        // The exception is caught here and carried as an error, to be reported from a later step.
        error_ = twk::NSCommandFailed(kExtractionFailedMessage, base::NSErrorWithException(exception));
    }
}

void ExtractColorsTask::finishExtract()
{
    // The operation's call holds this task; letting it go breaks the cycle.
    operation_.reset();
    // The page may have been closed or the image deleted while the colours were taken: a theme for an image
    // that is gone would stay in the page for good.
    auto page =
        pageContents_ && pageContents_->status() == PageContents::Status::Loaded ? pageContents_->page() : nullptr;
    // The error is tested first, since count_ and hex_ mean nothing after a failure. An extraction
    // that found no colours is no error and stores an empty list.
    if (!error_ && page && page->getComponent(imageName_)) {
        ns::DictionaryPtr metadata = page->metadata();
        // Synced pages bring their own metadata: anything but a dictionary counts as no themes.
        ns::DictionaryPtr themes = metadata->objectForKey(kImageColorThemesKey).dictionary();
        if (!themes)
            themes = ns::Dictionary::create();
        auto entry = ns::Dictionary::create();
        entry->setObject(std::string("RGB"), "colorSpace");
        entry->setObject(getColorArray(hex_.data(), count_), "colors");
        entry->setObject(extractionDate(), "extractionDate");
        entry->setObject(imageName_, "imageName");
        if (originalImageName_)
            entry->setObject(*originalImageName_, "originalImageName");
        // Keyed by image name, so extracting again replaces the image's earlier theme.
        themes->setObject(entry, imageName_);
        // Needed when the dictionary was just created, as the metadata does not hold it yet.
        metadata->setObject(themes, kImageColorThemesKey);
    }
    performStep(selector(&ExtractColorsTask::addImageDone, "addImageDone"));
}

void ExtractColorsTask::addImageDone()
{
    // Only an extraction error is reported; a page or image that has gone ends the task quietly.
    if (error_ && responder_)
        responder_->fault(error_);
    performStep(finishSelector());
}

double ExtractColorsTask::reductionFactor(cg::Size size)
{
    // An image of 2048 by 2048 gives 4; one of 1000 by 1000 would fall below 1 and is held there,
    // so small images are never enlarged.
    return std::max(1.0, size.width * size.height / 1048576.0);
}

ns::ArrayPtr ExtractColorsTask::getColorArray(const std::uint32_t* colors, std::uint32_t count)
{
    const std::size_t swatches = std::size_t(AppDataConstants::swatchesPerColorTheme());
    auto array = ns::Array::create();
    array->values().reserve(swatches);
    auto entry = [](std::uint32_t c) {
        // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; higher bits are ignored.
        // 0xFF8000 becomes 1, about 0.502 and 0.
        return ns::Array::create({ns::Value(float((c >> 16) & 255) / 255.0f), ns::Value(float((c >> 8) & 255) / 255.0f),
                                  ns::Value(float(c & 255) / 255.0f)});
    };
    for (std::uint32_t i = 0; i < count; ++i)
        array->addObject(entry(colors[i]));
    // With a count of 0 there is no last colour, and count - 1 would wrap round to a huge index.
    // With 3 colours the third is added twice more to reach 5.
    if (count >= 1)
        while (array->count() < swatches)
            array->addObject(entry(colors[count - 1]));
    return array;
}
