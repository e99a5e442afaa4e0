#include "platform/ui/controls/ImageViewLoading.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Application.h"

namespace ui {

namespace {

void purgeOnMemoryWarning()
{
    static ns::Connection purge = ns::NotificationCenter::defaultCenter().addObserver(
        ApplicationDidReceiveMemoryWarningNotification, nullptr,
        [](const ns::Notification&) { ns::ImageDownloadCache::shared().purgeMemory(); });
}

} // namespace

void setImageWithURL(ImageView& view, const std::optional<ns::URL>& url, const cg::Image& placeholder,
                     ns::ImageDownloadOptions options, ns::ImageDownloadProgress progress,
                     ns::ImageDownloadCompletion completion, ns::ImageDownloadCache& cache)
{
    cancelCurrentImageLoad(view);
    if (!url) {
        view.setImage({});
        return;
    }
    purgeOnMemoryWarning();
    // A memory hit goes straight in: a grid of covers in memory fills as fast as with the images themselves.
    if (cg::Image kept = cache.memoryImageForKey(url->absoluteString())) {
        view.setImage(kept);
        if (completion)
            completion(kept, nullptr, ns::ImageOrigin::Memory);
        return;
    }
    // Images put in by completions, counted so that a memory hit answered inside this call is seen: the
    // placeholder would be replaced before anything is drawn, so it is left out. Main thread only.
    static std::uint64_t delivered = 0;
    const std::uint64_t before = delivered;
    std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(view.shared_from_this());
    ns::ImageDownloadProgress reportProgress;
    if (progress)
        reportProgress = [weak, progress = std::move(progress)](std::uint64_t received, std::int64_t expected) {
            if (weak.lock())
                progress(received, expected);
        };
    auto load = cache.loadImageWithURL(*url, options, std::move(reportProgress),
                                       [weak, completion = std::move(completion)](
                                           const cg::Image& image, const ns::ErrorPtr& error, ns::ImageOrigin origin) {
                                           auto target = weak.lock();
                                           if (!target)
                                               return;
                                           if (image) {
                                               target->setImage(image);
                                               ++delivered;
                                           }
                                           if (completion)
                                               completion(image, error, origin);
                                       });
    if (delivered == before)
        view.setImage(placeholder);
    view.setCurrentImageLoad(std::move(load));
}

bool setImageWithURLString(ImageView& view, const std::string& address, const cg::Image& placeholder,
                           ns::ImageDownloadOptions options, ns::ImageDownloadProgress progress,
                           ns::ImageDownloadCompletion completion, ns::ImageDownloadCache& cache)
{
    if (cg::Image kept = cache.memoryImageForKey(address)) {
        cancelCurrentImageLoad(view);
        purgeOnMemoryWarning();
        view.setImage(kept);
        if (completion)
            completion(kept, nullptr, ns::ImageOrigin::Memory);
        return true;
    }
    auto url = ns::URL::URLWithString(address);
    if (!url) {
        cancelCurrentImageLoad(view);
        view.setImage(placeholder);
        return false;
    }
    setImageWithURL(view, url, placeholder, options, std::move(progress), std::move(completion), cache);
    return true;
}

void cancelCurrentImageLoad(ImageView& view)
{
    if (const auto& load = view.currentImageLoad())
        load->cancel();
    view.setCurrentImageLoad(nullptr);
}

} // namespace ui
