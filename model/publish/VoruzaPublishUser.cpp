/*
 * Looks up people through an installed service, maps their JSON records to user objects, and
 * archives and copies those objects. A lookup takes the shared service, checks its input, and
 * sends each answer through answerOnMain, so completions run later on the main queue. The service
 * pointer is the state shared between threads and is read and replaced under a lock. Encoding and
 * the registered decoder must agree on their key names.
 */
#include "model/publish/VoruzaPublishUser.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"

#include <mutex>

namespace {

// The mutex guards the pointer only; calls on the service itself run outside the lock.
struct ServiceSlot {
    std::mutex mutex;
    std::shared_ptr<VoruzaPublishUserService> service;
};

ServiceSlot& serviceSlot()
{
    // Built on first use, which C++ makes thread-safe, so the slot does not depend on the
    // initialization order of other globals.
    static ServiceSlot slot;
    return slot;
}

// Always queues, even when already on the main queue, so the completion never runs inside the call
// that asked. The completion must not be empty; both callers check that first.
void answerOnMain(VoruzaPublishUser::Completion completion, std::shared_ptr<VoruzaPublishNetworkResponse> response)
{
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [completion = std::move(completion), response = std::move(response)] { completion(response); });
}

} // namespace

std::shared_ptr<VoruzaPublishUserService> VoruzaPublishUserService::shared()
{
    // The returned copy keeps the service alive for the caller even if setShared replaces it right
    // after the lock is released.
    std::lock_guard lock(serviceSlot().mutex);
    return serviceSlot().service;
}

void VoruzaPublishUserService::setShared(std::shared_ptr<VoruzaPublishUserService> service)
{
    std::lock_guard lock(serviceSlot().mutex);
    serviceSlot().service = std::move(service);
}

void VoruzaPublishUser::meWithCompletion(Completion completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!completion || !auth->isAuthenticated())
        return;
    const auto id = auth->voruzaID();
    auto service = VoruzaPublishUserService::shared();
    // Signed in but unable to ask: the caller still gets an answer, a default response with
    // successful false and an empty result.
    if (!id || id->empty() || !service) {
        answerOnMain(std::move(completion), std::make_shared<VoruzaPublishNetworkResponse>());
        return;
    }
    // The service's answer reaches the caller on the main queue whatever thread it comes from.
    service->me(*id, [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        // A null answer becomes a default response, so completions can dereference what they
        // receive.
        answerOnMain(completion, response ? response : std::make_shared<VoruzaPublishNetworkResponse>());
    });
}

std::optional<std::string> VoruzaPublishUser::userPathWithIdentifier(const std::string& identifier)
{
    // A none from here is what userWithIdentifier turns into an unsuccessful response without
    // asking the service.
    return ns::pathWithSegments("/v2/users/%@", {identifier});
}

// Does not look at the sign-in state, unlike meWithCompletion. The completion is tested first
// because answerOnMain would otherwise queue a call to an empty function.
void VoruzaPublishUser::userWithIdentifier(const std::string& identifier, Completion completion)
{
    if (!completion)
        return;
    auto service = VoruzaPublishUserService::shared();
    const auto path = userPathWithIdentifier(identifier);
    if (!service || !path) {
        answerOnMain(std::move(completion), std::make_shared<VoruzaPublishNetworkResponse>());
        return;
    }
    service->user(*path, [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        answerOnMain(completion, response ? response : std::make_shared<VoruzaPublishNetworkResponse>());
    });
}

namespace {

// "London, England, United Kingdom": the non-empty parts of the place, most local first.
std::optional<std::string> placeText(const VoruzaPublishUser& user)
{
    std::string text;
    // Walks pointers to avoid copying the optionals, hence the double dereference. City "Oslo", no
    // state and country "Norway" give "Oslo, Norway", with no stray separator.
    for (const auto* part : {&user.city, &user.state, &user.country})
        if (*part && !(*part)->empty())
            text += (text.empty() ? "" : ", ") + **part;
    // None rather than "", so location is either absent or has text.
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> nonEmptyString(const ns::Value& json, std::string_view keyPath)
{
    auto text = VoruzaPublishStringKeyPathNilIfNull(json, keyPath);
    if (text && text->empty())
        return std::nullopt;
    return text;
}

} // namespace

std::shared_ptr<VoruzaPublishUser> VoruzaPublishUser::objectFromJson(const ns::Value& json)
{
    auto user = create();
    // The id may arrive as a number or as text: 42 and "42" both give 42. A missing or null id
    // leaves uniqueID unset rather than 0.
    if (auto id = VoruzaPublishNumberKeyPathNilIfNull(json, "id"))
        user->uniqueID = VoruzaPublishIntegerValue(*id);
    user->uniqueName = VoruzaPublishStringKeyPathNilIfNull(json, "username");
    user->displayName = VoruzaPublishStringKeyPathNilIfNull(json, "display_name");
    user->firstName = VoruzaPublishStringKeyPathNilIfNull(json, "first_name");
    user->lastName = VoruzaPublishStringKeyPathNilIfNull(json, "last_name");
    // The place parts drop empty texts, while names, company and occupation keep an empty text as
    // it came.
    user->city = nonEmptyString(json, "city");
    user->state = nonEmptyString(json, "state");
    user->country = nonEmptyString(json, "country");
    // Must follow the three assignments above, since placeText reads them from the user.
    user->location = placeText(*user);
    user->company = VoruzaPublishStringKeyPathNilIfNull(json, "company");
    user->occupation = VoruzaPublishStringKeyPathNilIfNull(json, "occupation");
    const auto following = VoruzaPublishNumberKeyPathNilIfNull(json, "is_following");
    // A missing or null flag reads as not following; true, 1 and "1" read as following.
    user->isFollowing = following && VoruzaPublishBoolValue(*following);
    user->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // The keys of "images" are sizes: with "50" and "138" the address under "138" is taken.
    // Anything but a text there leaves no avatar.
    const ns::Value avatar = VoruzaPublishValueOfLargestSize(VoruzaPublishValueForKeyPath(json, "images"));
    user->avatarURL =
        VoruzaPublishWebURL(avatar.string() ? std::optional<std::string>(*avatar.string()) : std::nullopt);
    user->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    user->fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields");
    user->numFollowers = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.followers");
    user->numFollowing = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.following");
    user->numAppreciations = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.appreciations");
    user->numComments = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.comments");
    user->numViews = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.views");
    user->website = VoruzaPublishStringKeyPathNilIfNull(json, "website");
    return user;
}

void VoruzaPublishUser::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // Absent fields are not written, so the decoder finds no key and leaves them empty. Fields
    // other than these four do not survive archiving.
    if (uniqueID)
        coder.encodeObject(ns::Value(*uniqueID), "uniqueID");
    if (uniqueName)
        coder.encodeObject(ns::Value(*uniqueName), "uniqueName");
    if (displayName)
        coder.encodeObject(ns::Value(*displayName), "displayName");
    if (url)
        coder.encodeObject(ns::Value(url->absoluteString()), "url");
}

void VoruzaPublishUser::registerArchiveClass()
{
    // The name must equal archiveClassName(), and registration must happen before an archive
    // holding a user is read.
    ns::KeyedUnarchiver::registerClass("VoruzaPublishUser", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto user = create();
        // The key is tested first so that a person archived without an id does not come back with
        // an id of 0.
        if (coder.containsValueForKey("uniqueID"))
            user->uniqueID = coder.decodeInteger("uniqueID");
        user->uniqueName = coder.decodeString("uniqueName");
        user->displayName = coder.decodeString("displayName");
        // The archived address passes the same http or https test as one from a reply.
        user->url = VoruzaPublishWebURL(coder.decodeString("url"));
        return user;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishUser::copyObject() const
{
    // Copies member by member, so the copy's fields pointer refers to the same array as the
    // original's.
    return std::make_shared<VoruzaPublishUser>(*this);
}
