// Feeds portfolio replies (status, headers, body) to what reads them: the request library's and the kit's error
// choice, the first error message, the reply's date, the key-path readers, every content and people model's parser
// with what the models then derive (covers, sizes, tags, descriptions, copies, archives read back, share texts,
// one-line places, durations), the comment threads as the viewers read them, the location lookups' sort, and the
// inbox's threads and messages and the job postings with their candidates and notes, the partner list, a project's text
// styles and the launch replies.
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPRequestOperation.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/base/parts/VoruzaPublishProjectTextModuleStyle.h"
#include "publish/base/content/VoruzaPublishStats.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"
#include "publish/base/parts/VoruzaPublishSearchFields.h"
#include "publish/base/parts/VoruzaPublishStat.h"
#include "publish/base/content/VoruzaPublishTag.h"
#include "publish/people/VoruzaPublishActivity.h"
#include "publish/people/VoruzaPublishBeacon.h"
#include "publish/people/VoruzaPublishInvitation.h"
#include "publish/people/VoruzaPublishNotification.h"
#include "publish/people/VoruzaPublishSettings.h"
#include "publish/people/VoruzaPublishTalentSearch.h"
#include "publish/people/VoruzaPublishTalentSearchCandidate.h"
#include "publish/people/VoruzaPublishThread.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// One input taken apart by readReply, which always replaces the default status with the number it
// reads.
struct Reply {
    long status = 200;
    ns::HTTPHeaderFields headers;
    std::string body;
};

// Reads a status line, then "Name: value" lines, then an empty line, then the body. "404\nDate:
// x\n\n{}" gives status 404, one header and the body "{}". Every input is accepted; a part that is
// not there stays empty.
Reply readReply(std::string_view text)
{
    Reply reply;
    // Without a line break lineEnd is npos: the whole text is then the status line and the loop
    // below does not run.
    std::size_t lineEnd = text.find('\n');
    const std::string first(text.substr(0, lineEnd));
    // The copy into a string supplies the terminating zero that strtol needs. "200 OK" gives 200,
    // and a line that does not start with a number gives 0.
    reply.status = std::strtol(first.c_str(), nullptr, 10);
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 1;
        lineEnd = text.find('\n', start);
        const std::string_view line =
            text.substr(start, lineEnd == std::string_view::npos ? text.npos : lineEnd - start);
        // The first empty line ends the headers, and everything after it is the body, further line
        // breaks included. Only '\n' separates lines, so a line holding just '\r' is not empty and
        // does not end them.
        if (line.empty()) {
            // If the empty line is the end of the input, nothing follows it and the body stays
            // empty.
            if (lineEnd != std::string_view::npos)
                reply.body = std::string(text.substr(lineEnd + 1));
            break;
        }
        // The first colon separates name and value, so a value may contain colons itself. A line
        // without a colon is ignored, and a repeated name keeps its last value.
        if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            reply.headers[std::string(line.substr(0, colon))] = std::string(value);
        }
    }
    return reply;
}

// Key paths tried on every reply, first with each reader and then to find inner records for the
// models. The dotted ones step through nested dictionaries, and a few, such as ".", are there for
// their unusual form.
const char* const kPaths[] = {"valid",
                              "code",
                              "messages",
                              "errors",
                              "user",
                              "user.id",
                              "user.display_name",
                              "projects",
                              "stats.items.count",
                              "a.b.c",
                              "",
                              ".",
                              "project",
                              "wip",
                              "revision",
                              "comments",
                              "collections",
                              "collection",
                              "tags",
                              "wips",
                              "fields",
                              "module",
                              "team",
                              "teams",
                              "followers",
                              "work_experience",
                              "stats.all_time",
                              "users",
                              "members",
                              "threads",
                              "thread",
                              "message",
                              "searches",
                              "job",
                              "jobs",
                              "candidates",
                              "notes",
                              "note",
                              "galleries",
                              "networks",
                              "upgrade_required",
                              "styles.text.title",
                              "text.paragraph.font_size"};

// A URL the models kept from a reply is always a web address (or the mature-content marker).
void checkWeb(const std::optional<ns::URL>& url)
{
    // An unset address passes. Aborting is how a broken rule is reported here: the fuzzer stops
    // and keeps the input that led to it.
    if (url && url->absoluteString() != VoruzaPublishMatureContentKey && url->scheme() != "http" &&
        url->scheme() != "https")
        std::abort();
}

// Checks the project's addresses, then runs what is derived from it. Results cast to void are
// dropped on purpose, since only a crash would matter there.
void exerciseProject(const VoruzaPublishProjectPtr& project)
{
    if (!project)
        return;
    checkWeb(project->coverImageUrl);
    checkWeb(project->anyCoverImageURL());
    checkWeb(project->url);
    // The tools' links come from the reply too, so each is held to the same address rule.
    for (const auto& [name, url] : project->toolsUsedURLsDict)
        checkWeb(url);
    (void)project->description();
    (void)project->copyObject();
    (void)ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(project));
    (void)project->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter);
}

// An archive of the model read back as the same class.
template <class Model> void roundTrip(const std::shared_ptr<Model>& model)
{
    // The class must be registered in LLVMFuzzerInitialize; otherwise nothing can be read back and
    // the check below aborts.
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(model));
    // A model that yields no archive is accepted, but once there is data it must be readable.
    if (!data)
        return;
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    // Only the class of the object read back is checked, not its fields.
    if (!back || !back->template objectAs<Model>())
        std::abort();
}

// Takes the base class by reference, so the virtual calls reach the overrides of the person, team
// or candidate passed in.
void exerciseProfile(const VoruzaPublishProfile& profile)
{
    checkWeb(profile.url);
    checkWeb(profile.avatarURL);
    (void)profile.location();
    (void)profile.hasMoreInfo();
    (void)profile.copyObject();
    (void)profile.activityViewControllerItemForActivityType(nullptr, ui::kActivityTypeMail);
    (void)profile.activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter);
}

// Gives the same value to every people parser, whatever it really describes. Each must return an
// object even for a record of another kind, because the results are used without a null check.
void exercisePeople(const ns::Value& json)
{
    auto user = VoruzaPublishUser::objectFromJson(json);
    exerciseProfile(*user);
    (void)user->description();
    (void)user->hash();
    roundTrip(user);
    auto team = VoruzaPublishTeam::objectFromJson(json);
    exerciseProfile(*team);
    // Puts the person just parsed into the team, so that the team's archive contains an object of
    // another registered class.
    team->members = {user};
    roundTrip(team);
    auto job = VoruzaPublishWorkExperience::objectFromJson(json);
    (void)job->duration();
    roundTrip(job);
    auto stats = VoruzaPublishStats::objectFromJson(json);
    (void)stats->copyObject();
    roundTrip(stats);
    auto settings = VoruzaPublishPortfolioSettings::objectFromJson(json);
    // Settings written out as a dictionary and read again must agree in these three fields.
    VoruzaPublishPortfolioSettings back(settings->dictionary());
    if (back.showTitlesEnabled != settings->showTitlesEnabled || back.portfolioTheme != settings->portfolioTheme ||
        back.portfolioLayout != settings->portfolioLayout)
        std::abort();
    if (auto sorted = VoruzaPublishLocation::sortedLocationArrayFromResponse(json)) {
        // Nameless entries first, then named ones in order.
        bool named = false;
        // The flag turns true at the first entry with a text under "n" and stays true, so a
        // nameless entry after it aborts: nameless, nameless, "Oslo" passes, while "Oslo",
        // nameless does not. An entry that is no dictionary counts as nameless. The order among
        // the names is not checked here.
        for (const auto& entry : *sorted) {
            auto dict = entry.dictionary();
            const bool hasName = dict && dict->objectForKey("n").string();
            if (named && !hasName)
                std::abort();
            named = named || hasName;
        }
    }
}

// The inbox and the job postings: the derived readings, copies and archives read back.
// A comment thread read as the viewers' comment lists read it: each element of "comments" a comment with its
// author, whose record the lists compare with the signed-in person's.
void exerciseCommentThread(const ns::Value& json)
{
    const auto thread = VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishComment>(), json,
                                                               std::string("comments"));
    // Without a list of models there is no thread to read, which is a normal outcome for most
    // inputs.
    const auto* models = thread.models();
    if (!models)
        return;
    for (const auto& model : *models) {
        // The list holds its models by their base class, so the cast also proves that the mapping
        // made comments.
        auto comment = std::dynamic_pointer_cast<VoruzaPublishComment>(model);
        // Every element is a comment, and every comment has its author, empty or not.
        if (!comment || !comment->user)
            std::abort();
        (void)comment->description();
        (void)VoruzaPublishIntegerValue(comment->commentId);
        exerciseProfile(*comment->user);
        // A copy must have the same body and the same author as the comment it came from.
        auto copy = std::dynamic_pointer_cast<const VoruzaPublishComment>(comment->copyObject());
        if (!copy || copy->body != comment->body || copy->user != comment->user)
            std::abort();
    }
}

void exerciseInboxAndJobs(const ns::Value& json)
{
    auto thread = VoruzaPublishThread::objectFromJson(json);
    (void)thread->isRead();
    // The recipients are optional, so a thread without them is accepted; those that are there are
    // used without a null check.
    if (thread->recipients)
        for (const auto& person : *thread->recipients)
            exerciseProfile(*person);
    auto message = VoruzaPublishMessage::objectFromJson(json);
    // Unlike the recipients, the sender must be there even when the reply names none.
    if (!message->sender)
        std::abort();
    auto search = VoruzaPublishTalentSearch::objectFromJson(json);
    checkWeb(search->applicationURL);
    // When the field identifiers are present there must be one for each creative field, so that
    // the two lists can be read side by side.
    if (search->creativeFieldIDs && search->creativeFieldIDs->count() != search->creativeFields->count())
        std::abort();
    (void)search->isEqual(search.get());
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishTalentSearch>(search->copyObject());
    // The copy of a posting must not count as expired, whatever the original says about itself.
    if (!copy || copy->isExpired())
        std::abort();
    roundTrip(search);
    auto candidate = VoruzaPublishTalentSearchCandidate::objectFromJson(json);
    exerciseProfile(*candidate);
    roundTrip(candidate);
    auto note = VoruzaPublishTalentSearchNote::objectFromJson(json);
    // A note must have all three objects, even when it was read from a value that has none of
    // them.
    if (!note->author || !note->user || !note->talentSearch)
        std::abort();
}

// The activity pages in both forms, invitations with their sentences, and beacons.
void exerciseActivityInvitationsAndBeacons(const ns::Value& json)
{
    auto merged = VoruzaPublishActivity::objectFromJson(json);
    // The merged list may be missing as a whole, but an entry in it may not be null or lack its
    // content object.
    if (merged->actions)
        for (const auto& entry : *merged->actions) {
            // Every entry is about its feed item's project or work in progress.
            if (!entry || !entry->contentObject)
                std::abort();
            (void)entry->isSameUsersAndType(*entry);
        }
    (void)merged->description();
    roundTrip(merged);
    // This form keeps projects and works in progress in two separate lists instead of one merged
    // list.
    auto unsorted = VoruzaPublishActivity::unsortedObjectFromJson(json);
    // Loops over pointers to the two optional lists, so neither is copied. In each list that is
    // present, every action must have a known type and the item it is about.
    for (const auto* list : {&unsorted->projects, &unsorted->wips})
        if (*list)
            for (const auto& item : **list)
                for (const auto& action : item->actions)
                    if (action->action == VoruzaPublishActivityType::Unknown || !action->activityItem)
                        std::abort();
    (void)unsorted->copyObject();
    auto invitation = VoruzaPublishInvitation::objectFromJson(json);
    (void)invitation->localizedSubject();
    (void)invitation->description();
    (void)invitation->copyObject();
    // The invitation's texts and copy are run before this; the archive then shows that its class
    // is registered and readable.
    roundTrip(invitation);
    auto beacon = VoruzaPublishBeacon::objectFromJson(json);
    (void)beacon->description();
    (void)beacon->coordinate();
}

// Notifications (one, and a list's), with their push texts and archives, and the network's settings.
void exerciseNotificationsAndSettings(const ns::Value& json)
{
    // Reads the whole reply as a notification and then what lies under "notification". When that
    // key is absent the second value is null, and the parser must still return an object.
    for (const ns::Value& one : {json, VoruzaPublishValueForKeyPath(json, "notification")}) {
        auto notice = VoruzaPublishNotification::objectFromJson(one);
        checkWeb(notice->userAvatarURL);
        checkWeb(notice->contentCoverURL);
        // The texts themselves are dropped: only a crash or a broken rule matters here.
        (void)notice->pushNotificationTitle();
        (void)notice->pushNotificationBody();
        (void)notice->description();
        auto copy = std::dynamic_pointer_cast<const VoruzaPublishNotification>(notice->copyObject());
        // Nobody registered a routing name here, so none may come back.
        if (!copy || copy->thread || copy->message || copy->targetClass)
            std::abort();
        roundTrip(notice);
    }
    // Reads the reply a third way, as a list, in which every element must have become a
    // notification.
    const auto list = VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishNotification>(), json,
                                                             std::string("notifications"));
    if (const auto* models = list.models())
        for (const auto& model : *models)
            if (!std::dynamic_pointer_cast<VoruzaPublishNotification>(model))
                std::abort();
    for (const ns::Value& one : {json, VoruzaPublishValueForKeyPath(json, "settings")}) {
        // This parser may return nothing, which is accepted; the rules below hold only for
        // settings that exist.
        auto settings = VoruzaPublishSettings::objectFromJson(one);
        if (!settings)
            continue;
        // The network's five categories are always there.
        if (!settings->pushNotificationSettings || settings->pushNotificationSettings->count() != 5)
            std::abort();
        // Starts at -1 so that a negative type is tried as well, then goes up to 16, eighteen
        // values in all.
        for (std::int64_t type = -1; type <= 16; ++type)
            (void)settings->isPushNotificationSettingEnabledForType(type); // any answer will do; a crash will not
        roundTrip(settings);
    }
}

// The partner list with its share texts, a text style read from the reply (and from each of a project's styles),
// and what the launch calls read.
void exerciseGalleriesStylesAndLaunch(const ns::Value& json)
{
    for (const auto& gallery : VoruzaPublishCuratedGallery::wrapperObjectsFromJson(json)) {
        // The gallery's type text must agree with its enumeration value: "Curator" for a curator
        // and "Network" for anything else.
        if (gallery->type != (gallery->curatorType == VoruzaPublishCuratorType::Curator ? "Curator" : "Network"))
            std::abort();
        (void)gallery->description();
        (void)gallery->copyObject();
        (void)gallery->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypeMail);
        (void)gallery->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter);
        (void)gallery->activityViewControllerPlaceholderItem(nullptr);
    }
    // Writes the style as CSS in all four combinations of font names and defaults, then once more
    // when scaled.
    const auto exerciseStyle = [](const ns::Value& dictionary) {
        auto style = VoruzaPublishProjectTextModuleStyle::textModuleStyleFromDictionary(dictionary);
        for (auto names : {VoruzaPublishCSSFontNames::Web, VoruzaPublishCSSFontNames::Device})
            for (auto defaults : {VoruzaPublishCSSDefaults::Omit, VoruzaPublishCSSDefaults::Write}) {
                // Even a style read from an unrelated value must give a complete block that ends
                // in "}\n". The length is tested first, so size() - 2 cannot wrap around on a
                // short text.
                const std::string css = style->cssBlockWithName("p", names, defaults);
                if (css.size() < 4 || css.compare(css.size() - 2, 2, "}\n") != 0)
                    std::abort();
            }
        (void)style->stringAttributes();
        // Set after the unscaled blocks, so the same style is written both without and with a
        // scale factor.
        style->setScaleFactor(1.5);
        (void)style->cssBlockWithName("p", VoruzaPublishCSSFontNames::Web, VoruzaPublishCSSDefaults::Omit);
        // A style that reports a text colour must also hold its hexadecimal form, six characters
        // long.
        if (style->textColor() && (!style->hexColor || style->hexColor->size() != 6))
            std::abort();
    };
    // The whole reply is tried as a style first, then each entry under "styles.text".
    exerciseStyle(json);
    if (auto styles = VoruzaPublishDictKeyPathNilIfNull(json, "styles.text"))
        for (const auto& [name, style] : *styles)
            exerciseStyle(style);
    (void)VoruzaPublishAPIClient::responseIsValidForKeyPath(json, std::string("upgrade_required"));
    (void)VoruzaPublishBoolKeyPathNoIfNull(json, "upgrade_required");
}

// Runs every model on one value without asking whether it fits. Most values match few of the
// models, so this mainly tests that parsers cope with missing keys and wrong types.
void exerciseModels(const ns::Value& json)
{
    // The three entry points expect the project in different places of a reply, so the same value
    // is given to each.
    exerciseProject(VoruzaPublishProject::objectFromJson(json));
    exerciseProject(VoruzaPublishProject::objectFromSingleProjectJson(json));
    exerciseProject(VoruzaPublishProject::objectFromProjectWrappedJson(json));
    auto wip = VoruzaPublishWorkInProgress::objectFromJson(json);
    (void)wip->tags();
    (void)wip->description();
    (void)ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(wip));
    for (const auto& revision : wip->revisions) {
        checkWeb(revision->url);
        (void)revision->imageConstrainedToSize({300, 200});
        (void)revision->thumbnailPathConstrainedToSize({50, 50});
        // A picture keeps its address as text, so it is made into a URL again before it is
        // checked.
        for (const auto& ref : revision->images)
            if (ref->path)
                checkWeb(ns::URL::URLWithString(*ref->path));
    }
    // Reads the value itself as a revision too; through the work above, revisions appear only when
    // the value has a "revisions" dictionary.
    auto revision = VoruzaPublishWIPRevision::objectFromJson(json);
    (void)revision->description();
    auto collection = VoruzaPublishCollection::objectFromJson(json);
    checkWeb(collection->url);
    checkWeb(collection->coverImageUrl);
    (void)collection->description();
    (void)collection->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypeMail);
    (void)VoruzaPublishComment::objectFromJson(json)->description();
    // This and the calls at the end look for their own keys inside the value, so they also run for
    // each inner value that is passed in.
    exerciseCommentThread(json);
    (void)VoruzaPublishStat::objectFromJson(json);
    (void)VoruzaPublishSearchTag::objectFromJson(json);
    auto tag = VoruzaPublishTag::objectFromJson(json);
    (void)tag->isEqual(*tag);
    (void)VoruzaPublishSearchFields::objectFromJson(json)->description();
    exercisePeople(json);
    exerciseInboxAndJobs(json);
    exerciseActivityInvitationsAndBeacons(json);
    exerciseNotificationsAndSettings(json);
    exerciseGalleriesStylesAndLaunch(json);
}

} // namespace

// libFuzzer calls this once before the first input. The log capture is static so that it stays in
// force for the whole process and not just for this call.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Parse failures are expected by the thousand.
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    // Every class that roundTrip reads back must be registered by one of these calls. A new model
    // added to the round trips needs its registration here, or the first archive of it aborts.
    VoruzaPublishRegisterArchiveClasses();
    VoruzaPublishTalentSearch::registerArchiveClass();
    VoruzaPublishTalentSearchCandidate::registerArchiveClass();
    VoruzaPublishActivity::registerArchiveClass();
    VoruzaPublishInvitation::registerArchiveClass();
    VoruzaPublishNotification::registerArchiveClass();
    VoruzaPublishSettings::registerArchiveClass();
    // The places read from a table of their own, so no country lookup goes out.
    GXLocationTables::shared()->setCountryCodes(
        ns::Dictionary::create({{"US", ns::Value("United States")}, {"JP", ns::Value("Japan")}}));
    return 0;
}

// Takes one input as a reply and follows it through: the error choice, the message and date
// helpers, the key-path readers, then all the models. Nothing is reported through the return
// value, so a failure shows only as an abort or a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Reply reply = readReply(std::string_view(reinterpret_cast<const char*>(data), size));
    // The address is a constant and is used only to build the response; the status and the headers
    // come from the input.
    const ns::HTTPURLResponse response(*ns::URL::URLWithString("http://127.0.0.1/v2/reply"), reply.status,
                                       reply.headers);
    const ns::Data body = ns::Data::fromString(reply.body);

    // The error, as the portfolio operation makes it.
    const auto parsed = ns::JSONRequestOperation::parseBody(body);
    // The request library's error is made first, because the kit's choice below takes it as an
    // argument together with the status and the parsed body.
    const auto library = ns::JSONRequestOperation::errorForAnswer(response, body, nullptr, parsed.error);
    const auto error = VoruzaPublishErrorForReply(reply.status, parsed.json, library);
    // An answer outside 2xx always fails; a kit error always has a code.
    if ((reply.status < 200 || reply.status > 299) && !error)
        std::abort();
    if (error && error->domain() == VoruzaPublishErrorDomain && error->code() == 0)
        std::abort();
    (void)VoruzaPublishDescriptionForError(error);

    (void)VoruzaPublishNetworkResponse::firstErrorMessageInText(reply.body);
    // A reply without a "Date" header is passed on as an unset text, so the helper is run for that
    // case too.
    auto date = reply.headers.find("Date");
    (void)VoruzaPublishNetworkResponse::dateFromHeader(date == reply.headers.end() ? std::nullopt
                                                                                   : std::optional(date->second));

    // A body that could not be parsed becomes a null value, and everything below must accept it.
    const ns::Value json = parsed.json.value_or(ns::Value());
    // Each path is read as every type, whatever is stored there, so the readers meet values of the
    // wrong type as well as absent ones.
    for (const char* path : kPaths) {
        (void)VoruzaPublishStringKeyPathNilIfNull(json, path);
        (void)VoruzaPublishNumberKeyPathZeroIfNull(json, path);
        (void)VoruzaPublishDateKeyPathNilIfNull(json, path);
        (void)VoruzaPublishDictKeyPathNilIfNull(json, path);
        (void)VoruzaPublishArrayKeyPathNilIfNull(json, path);
        // Wraps the person parser in the result type that the client's mapping functions take.
        const auto user = [](const ns::Value& v) { return VoruzaPublishResult(VoruzaPublishUser::objectFromJson(v)); };
        (void)VoruzaPublishAPIClient::object(user, json, std::string(path));
        (void)VoruzaPublishAPIClient::arrayOfObjects(user, json, std::string(path));
    }
    (void)VoruzaPublishAPIClient::arrayOfObjects(
        [](const ns::Value& v) { return VoruzaPublishResult(VoruzaPublishUser::objectFromJson(v)); }, json,
        std::nullopt);

    // The value as a whole comes first; the loop then repeats the models on its inner values.
    exerciseModels(json);
    // Records often sit below the top level. With {"users":[{"id":7}]}, the path "users" runs the
    // models on the list and then on its one element, which is where the person's id can be read.
    for (const char* path : kPaths) {
        const ns::Value inner = VoruzaPublishValueForKeyPath(json, path);
        exerciseModels(inner);
        if (auto list = inner.array())
            for (const auto& element : *list)
                exerciseModels(element);
    }
    return 0;
}
