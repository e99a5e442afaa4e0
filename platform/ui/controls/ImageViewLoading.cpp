#include "platform/ui/controls/ImageViewLoading.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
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
    view.setImage(url ? placeholder : cg::Image());
    if (!url)
        return;
    purgeOnMemoryWarning();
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
                                           auto shown = weak.lock();
                                           if (!shown)
                                               return;
                                           if (image)
                                               shown->setImage(image);
                                           if (completion)
                                               completion(image, error, origin);
                                       });
    // A memory hit has completed already; keeping its finished handle is harmless.
    view.setCurrentImageLoad(std::move(load));
}

void cancelCurrentImageLoad(ImageView& view)
{
    if (const auto& load = view.currentImageLoad())
        load->cancel();
    view.setCurrentImageLoad(nullptr);
}

} // namespace ui
