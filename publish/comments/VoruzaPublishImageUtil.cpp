/*
 * Loads a picture from the web or the photo library, shrinks it if it is a preview over the set
 * limit, and hands it to the request's receiver on the main thread. loadImage picks the route by
 * asset type; each route fills parms->image first and only then calls the receiver, which reads it
 * from there. A web load that was sent reports back even without a picture, whereas the photo
 * library route reports only a picture it found. The preview limit is shared by the loading
 * threads and read under a lock.
 */
#include "publish/comments/VoruzaPublishImageUtil.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/ui/system/AssetsLibrary.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Only pictures on the web: a server-named "file:" or other address must not read anything local.
std::optional<ns::URL> webAddress(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    auto url = ns::URL::URLWithString(*text);
    if (!url || url->host().empty())
        return std::nullopt;
    // Compared in lower case, so "HTTPS" passes as "https" does.
    std::string scheme = url->scheme();
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}

// An empty image stands for every failure here, so callers need no error path of their own.
cg::Image decodeBody(const ns::Data& body)
{
    if (body.length() == 0)
        return {};
    try {
        cg::Image image = cg::decodeImage(body.bytes(), body.length());
        // One side over the limit is enough: 8192 x 8192 passes, 9000 x 10 gives no image.
        const cg::Size size = image.size();
        if (size.width > VoruzaPublishImageUtil::kMaxImageSide || size.height > VoruzaPublishImageUtil::kMaxImageSide)
            return {};
        return image;
    } catch (const cg::ImageError&) {
        // Not a picture (an error page, a truncated body): the load gives no image, as a failed one does.
        return {};
    }
}

} // namespace

VoruzaPublishImageUtil& VoruzaPublishImageUtil::instance()
{
    // Lives for the process: loading threads may still read it while it exits.
    static VoruzaPublishImageUtil* shared = new VoruzaPublishImageUtil();
    return *shared;
}

// Returns a copy made under the lock, so width and height come from the same set.
cg::Size VoruzaPublishImageUtil::maxPreviewSize() const
{
    std::lock_guard lock(mutex_);
    return maxPreviewSize_;
}

void VoruzaPublishImageUtil::setMaxPreviewSize(cg::Size size)
{
    std::lock_guard lock(mutex_);
    maxPreviewSize_ = size;
}

// A missing asset or an unlisted type returns without calling the receiver, so a caller must not
// count on an answer.
void VoruzaPublishImageUtil::loadImage(const VoruzaPublishImageParmsPtr& parms)
{
    if (!parms || !parms->asset)
        return;
    switch (parms->asset->imageAssetType()) {
    case std::int32_t(VoruzaPublishImageAssetType::Network):
    case std::int32_t(VoruzaPublishImageAssetType::NetworkAsset):
        loadRemoteImage(parms);
        return;
    case std::int32_t(VoruzaPublishImageAssetType::PhotoLibrary):
        loadLocalImage(parms);
        return;
    default:
        return;
    }
}

// An empty address counts as none, so the thumbnail stands in for a blank preview address. The
// choice matters to web assets only: loadLocalImage reads the asset's thumbnail address itself.
void VoruzaPublishImageUtil::loadPreviewImage(const VoruzaPublishImageAssetPtr& asset,
                                              VoruzaPublishImageResult imageResult)
{
    if (!asset)
        return;
    std::optional<std::string> url;
    if (auto preview = asset->previewURL(); preview && !preview->absoluteString().empty())
        url = preview->absoluteString();
    else if (auto thumb = asset->thumbURL(); thumb && !thumb->absoluteString().empty())
        url = thumb->absoluteString();
    if (!url)
        return;
    loadImage(VoruzaPublishImageParms::initWithAsset(asset, url, std::move(imageResult), {}, false));
}

void VoruzaPublishImageUtil::loadRemoteImage(const VoruzaPublishImageParmsPtr& parms)
{
    const auto url = webAddress(parms->imageUrl);
    if (!url)
        return;
    // Blocks the calling thread until the reply is in; the body limit is 32 << 20, or 33,554,432
    // bytes.
    const ns::SynchronousResponse answer = ns::sendSynchronousRequest(ns::URLRequest(*url), kMaxBodyBytes);
    cg::Image image = decodeBody(answer.body);
    if (!answer.error && !parms->isThumb)
        image = ensureCorrectPreviewSize(image);
    // Stored before completion, since callImageResult passes on whatever parms holds; an empty
    // image tells the receiver that the load failed.
    parms->image = std::move(image);
    loadImageCompleteWithImageParms(parms);
}

void VoruzaPublishImageUtil::loadLocalImage(const VoruzaPublishImageParmsPtr& parms)
{
    const auto url = parms->asset->thumbURL();
    if (!url)
        return;
    // Shared with the library's answer, which may come after this thread has stopped waiting.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    const std::string address = url->absoluteString();
    // Posted without waiting: the library is asked on the main thread while this one polls
    // `answered` below.
    ns::RunLoop::performOnMainThread(
        [this, parms, answered, address] {
            ui::AssetsLibrary::assetForURL(
                address,
                [this, parms, answered](const ui::PhotoAssetPtr& asset) {
                    cg::Image image;
                    if (asset)
                        image = parms->isThumb ? asset->aspectRatioThumbnail()
                                               : ensureCorrectPreviewSize(asset->fullScreenImage());
                    // Without a picture the receiver is not called, but the flag below is still
                    // raised so that the wait ends.
                    if (image) {
                        parms->image = image;
                        callImageResult(parms);
                    }
                    // Raised after the receiver has run, so a loading thread that sees it can
                    // count the delivery as finished.
                    answered->store(true);
                },
                [answered](const ns::ErrorPtr&) { answered->store(true); });
        },
        false, ns::RunLoopMode::Common);
    if (ns::RunLoop::isMainThread())
        return; // the answer comes on a later turn of this very thread
    const auto step = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::milliseconds(50));
    const auto limit = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::seconds(5));
    // Sleeps in steps of 50 ms, at most 100 of them for the 5 seconds. Running out of time cancels
    // nothing: a later picture still reaches the receiver.
    for (auto waited = ns::Clock::Duration::zero(); !answered->load() && waited < limit; waited += step)
        ns::Clock::current()->sleepFor(step);
}

void VoruzaPublishImageUtil::loadImageCompleteWithImageParms(const VoruzaPublishImageParmsPtr& parms)
{
    if (ns::RunLoop::isMainThread()) {
        callImageResult(parms);
        return;
    }
    // Waits until the receiver has run, so the calling thread must hold no lock that the receiver
    // takes.
    ns::RunLoop::performOnMainThread([this, parms] { callImageResult(parms); }, true, ns::RunLoopMode::Common);
}

void VoruzaPublishImageUtil::callImageResult(const VoruzaPublishImageParmsPtr& parms)
{
    if (parms && parms->imageResult)
        parms->imageResult(parms->asset, parms->image, parms->context);
}

// Only ever shrinks. With a limit of 1024 x 768, an 800 x 600 picture comes back as it is and a
// 2048 x 1024 one is fitted; a limit with either side at 0 turns scaling off.
cg::Image VoruzaPublishImageUtil::ensureCorrectPreviewSize(const cg::Image& image) const
{
    if (!image)
        return image;
    const cg::Size max = maxPreviewSize();
    const cg::Size size = image.size();
    if (max.width > 0 && max.height > 0 && (size.width > max.width || size.height > max.height))
        return fitImage(image, max);
    return image;
}

cg::Image VoruzaPublishImageUtil::fitImage(const cg::Image& image, cg::Size size)
{
    const cg::Size from = image.size();
    if (!image || from.width <= 0 || from.height <= 0)
        return image;
    // The smaller ratio makes both sides fit: 3000 x 2000 into 1024 x 1024 takes 0.3413, not
    // 0.512, and gives 1024 x 683. A ratio above 1 enlarges, so callers that only want shrinking
    // check the size first.
    const double s = std::min(size.width / from.width, size.height / from.height);
    // Integral: whole points up, so 682.67 becomes 683 and nothing is cropped.
    const double width = std::ceil(from.width * s - 1e-9);
    // The tiny subtraction keeps a rounding error from adding a point, as when 1024.0000000001
    // would go up to 1025.
    const double height = std::ceil(from.height * s - 1e-9);
    // At least one pixel a side, even where the scaled side comes to 0.
    auto context = cg::BitmapContext::create(std::max(1, int(width)), std::max(1, int(height)),
                                             cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft, 1);
    context->setInterpolationQuality(cg::InterpolationQuality::High);
    context->drawImage(image, {0, 0, width, height});
    return context->makeImage();
}

void VoruzaPublishImageUtil::reportMemory(const std::string& label)
{
    const std::uint64_t resident = ns::residentMemory();
    // All bits set is the mark of a failed reading, not a size.
    if (resident == ~std::uint64_t(0)) {
        ns::logError(std::string("Error with task_info(): ") + std::strerror(errno));
        return;
    }
    char figure[64];
    // Bytes to units of 1,048,576, in up to six significant digits: 157,286,400 is logged as 150.
    std::snprintf(figure, sizeof figure, "%g", double(resident) / 1048576.0);
    ns::logInfo(label + " ===> Memory in use (MB): " + figure);
}
