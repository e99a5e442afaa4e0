/*
 * Decodes pictures at the size a view's box needs and keeps them in a store bounded by bytes.
 * Decoding and lookup both get the pixel size from fitted, so a lookup finds what a decode for an
 * equivalent box produced. The store's recency list owns the pictures, while a group for each key
 * points into that list; list, groups and byte count must change together under the store's mutex.
 * Workers is independent of the store and limits how many queued jobs run at once.
 */
#include "platform/net/SizedImages.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/URLError.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <sched.h>

namespace ns::sized_images {

namespace {

// These orientations swap width and height between the stored pixels and the upright picture.
bool isQuarterTurned(cg::ImageOrientation orientation)
{
    switch (orientation) {
    case cg::ImageOrientation::Left:
    case cg::ImageOrientation::Right:
    case cg::ImageOrientation::LeftMirrored:
    case cg::ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

int decodeThreads()
{
    static const int count = [] {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        // The affinity mask counts the cores this process may use, not those of the machine. With
        // 8 the result is 4, with 2 it is 1, and with 1, or when the call fails, the clamp lifts 0
        // to 1.
        const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        return std::clamp(usable - 1, 1, 4);
    }();
    return count;
}

Decoded undecodable()
{
    return {{}, Error::create(kURLErrorDomain, kURLErrorCannotDecodeContentData), {}};
}

} // namespace

void Workers::run(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
        // Enough workers are running; one of them takes this job, since a worker leaves only after
        // finding the queue empty under this lock.
        if (running_ >= decodeThreads())
            return;
        // Counted before the dispatch, so that concurrent calls cannot start more workers than the
        // limit.
        ++running_;
    }
    // The workers outlive a cache dropped while they decode.
    dispatch::async(dispatch::globalQueue(), [self = shared_from_this()] { self->drain(); });
}

void Workers::drain()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                // The empty check and the decrement share one locked section. Otherwise run could
                // count a worker that is about to leave, and its job would wait until the next
                // call.
                --running_;
                return;
            }
            work = std::move(pending_.back());
            pending_.pop_back();
        }
        // Runs unlocked, so other workers can take jobs meanwhile and the job itself may call run.
        work();
    }
}

PixelSize fitted(PixelSize source, const ImagePixelBox& box)
{
    if (source.width <= 0 || source.height <= 0)
        return source;
    // A box side of zero or less sets no bound and gives the ratio 0. For 4000x3000 in a 400x400
    // box the ratios are 0.1 and 0.133: Cover takes the larger and gives 533x400, otherwise the
    // smaller gives 400x300.
    const double across = box.width > 0 ? double(box.width) / source.width : 0;
    const double down = box.height > 0 ? double(box.height) / source.height : 0;
    double scale = 1;
    if (across > 0 && down > 0)
        scale = box.fit == ImageBoxFit::Cover ? std::max(across, down) : std::min(across, down);
    else if (across > 0 || down > 0)
        scale = std::max(across, down);
    if (scale >= 1)
        return source;
    // Very thin pictures would round to nothing: 5000x2 at scale 0.02 has a height of 0.04, which
    // is raised to 1.
    return {std::max(1, int(std::lround(source.width * scale))), std::max(1, int(std::lround(source.height * scale)))};
}

Decoded decodeIntoBox(const std::uint8_t* bytes, std::size_t size, const ImagePixelBox& box)
{
    if (!bytes || size == 0)
        return undecodable();
    cg::Image picture;
    try {
        picture = cg::decodeImage(bytes, size);
    } catch (const cg::ImageError&) {
        // The bytes are no whole picture: the asker shows its failed state, and nothing is kept.
        return undecodable();
    }
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return undecodable();
    const bool turned = isQuarterTurned(picture.orientation());
    // The box applies to the upright picture: 4000x3000 stored pixels with orientation Right count
    // as 3000x4000.
    const PixelSize source{turned ? picture.height() : picture.width(), turned ? picture.width() : picture.height()};
    const PixelSize target = fitted(source, box);
    // Neither scaling nor turning is needed, so converting the pixel format is enough.
    if (target == source && picture.orientation() == cg::ImageOrientation::Up)
        return {picture.converted(cg::PixelFormat::BGRA8Premultiplied), nullptr, source};
    auto context = cg::BitmapContext::create(target.width, target.height, cg::PixelFormat::BGRA8Premultiplied,
                                             cg::Origin::TopLeft, 1.0);
    context->drawImage(picture, {0, 0, double(target.width), double(target.height)});
    // The context has the upright size, so the result is marked Up; keeping the old orientation
    // would turn it once more.
    return {cg::BitmapContext::takeImage(std::move(context)).withScale(picture.scale(), cg::ImageOrientation::Up),
            nullptr, source};
}

bool Origin::sameAs(const Origin& other) const
{
    if (path != other.path || bool(bytes) != bool(other.bytes))
        return false;
    // The same Data object settles it without reading the bytes. Lengths are compared before
    // contents because std::equal gets no end for the second range.
    return !bytes || bytes == other.bytes ||
           (bytes->length() == other.bytes->length() &&
            std::equal(bytes->bytes(), bytes->bytes() + bytes->length(), other.bytes->bytes()));
}

namespace {

std::size_t originBytes(const Origin& origin)
{
    return origin.bytes ? origin.bytes->length() : 0;
}

} // namespace

cg::Image Store::find(const std::string& key, const ImagePixelBox& box)
{
    std::lock_guard lock(mutex_);
    return findLocked(key, box, nullptr);
}

cg::Image Store::find(const std::string& key, const ImagePixelBox& box, const Origin& origin)
{
    std::lock_guard lock(mutex_);
    return findLocked(key, box, &origin);
}

cg::Image Store::findLocked(const std::string& key, const ImagePixelBox& box, const Origin* origin)
{
    auto group = groups_.find(key);
    if (group == groups_.end() || (origin && !group->second.origin.sameAs(*origin)))
        return {};
    // The box is first turned into pixels through the kept source size. A 400x300 decode of a
    // 4000x3000 picture thus answers both a 400x400 box without Cover and a 400x300 box.
    const PixelSize size = fitted(group->second.source, box);
    auto entry = group->second.sizes.find({size.width, size.height});
    if (entry == group->second.sizes.end())
        return {};
    // splice moves the node without invalidating iterators, so those held in the groups stay good.
    order_.splice(order_.begin(), order_, entry->second);
    return entry->second->image;
}

void Store::keep(const std::string& key, PixelSize source, const cg::Image& image, Origin origin)
{
    if (image.isNull())
        return;
    std::lock_guard lock(mutex_);
    if (auto older = groups_.find(key); older != groups_.end() && !older->second.origin.sameAs(origin))
        removeLocked(older); // another picture's sizes
    auto [found, made] = groups_.try_emplace(key);
    Group& group = found->second;
    if (made) {
        // Set only for a new group, so the origin's bytes are counted once however many sizes the
        // key has.
        group.origin = std::move(origin);
        bytes_ += originBytes(group.origin);
    }
    group.source = source;
    const std::pair<int, int> size{image.width(), image.height()};
    if (auto kept = group.sizes.find(size); kept != group.sizes.end()) {
        // A picture of the same size is replaced, and its bytes leave the count before the new
        // ones are added.
        bytes_ -= kept->second->image.byteCount();
        order_.erase(kept->second);
        group.sizes.erase(kept);
    }
    order_.push_front({key, {image.width(), image.height()}, image});
    group.sizes[size] = order_.begin();
    bytes_ += image.byteCount();
    // The newest stays even when it alone passes the bound: it is the one on screen.
    while (bytes_ > capacity_ && order_.size() > 1)
        dropOldest();
}

// The caller holds mutex_ and the list is not empty. `oldest` refers into the list, so the entry
// is popped last, after its key and size have been used.
void Store::dropOldest()
{
    const Entry& oldest = order_.back();
    auto group = groups_.find(oldest.key);
    bytes_ -= oldest.image.byteCount();
    if (group != groups_.end()) {
        group->second.sizes.erase({oldest.size.width, oldest.size.height});
        if (group->second.sizes.empty()) {
            // The last size is gone, so the group goes too and gives back the bytes of its origin.
            bytes_ -= originBytes(group->second.origin);
            groups_.erase(group);
        }
    }
    order_.pop_back();
}

// The caller holds mutex_; the iterator passed in is invalid afterwards.
void Store::removeLocked(std::unordered_map<std::string, Group>::iterator group)
{
    for (const auto& [size, entry] : group->second.sizes) {
        bytes_ -= entry->image.byteCount();
        order_.erase(entry);
    }
    bytes_ -= originBytes(group->second.origin);
    groups_.erase(group);
}

void Store::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (auto group = groups_.find(key); group != groups_.end())
        removeLocked(group);
}

void Store::clear()
{
    std::lock_guard lock(mutex_);
    order_.clear();
    groups_.clear();
    bytes_ = 0;
}

} // namespace ns::sized_images
