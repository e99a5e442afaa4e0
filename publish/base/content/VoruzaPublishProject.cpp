/*
 * Builds projects from the network's replies, archives and copies them, picks the cover to show
 * and supplies the share sheet. objectFromJson reads the basic fields; objectFromSingleProjectJson
 * runs it first and then adds the details, such as modules, licence and tools. Archives have two
 * layers, the content object's keys and then the project's own. The field list in projectFields,
 * the decoder in registerArchiveClass and the assignments in copyObject cover the same project
 * fields and have to change together.
 */
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"

using namespace voruza_publish_calls;

namespace {

// Takes the entry for the largest size among the covers. If that entry is not text there is no
// cover; otherwise the address passes the same VoruzaPublishWebURL check as one read from an
// archive.
std::optional<ns::URL> coverFrom(const ns::Value& covers)
{
    const ns::Value chosen = VoruzaPublishValueOfLargestSize(covers);
    if (const std::string* text = chosen.string())
        return VoruzaPublishWebURL(*text);
    return std::nullopt;
}

// The flag is read as a number, and a missing or null one counts as false.
bool flagFrom(const ns::Value& json, const char* key)
{
    const auto value = VoruzaPublishNumberKeyPathNilIfNull(json, key);
    return value && VoruzaPublishBoolValue(*value);
}

} // namespace

// Returns a project even when the reply lacks fields: each is read on its own, so a missing one
// affects nothing else.
std::shared_ptr<VoruzaPublishProject> VoruzaPublishProject::objectFromJson(const ns::Value& json)
{
    auto project = std::make_shared<VoruzaPublishProject>();
    // Without an id the project holds a null value here, and hash() and description() then work
    // from that null.
    project->projectId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    project->title = VoruzaPublishStringKeyPathNilIfNull(json, "name");
    project->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    project->coverImageUrl = coverFrom(VoruzaPublishValueForKeyPath(json, "covers"));
    project->publishedOn = VoruzaPublishDateKeyPathNilIfNull(json, "published_on");
    project->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    project->modifiedOn = VoruzaPublishDateKeyPathNilIfNull(json, "modified_on");
    // A missing or empty list leaves the owners as the constructor made them. A list with entries
    // replaces them, in the reply's order.
    if (auto owners = VoruzaPublishArrayKeyPathNilIfNull(json, "owners"); owners && !owners->empty()) {
        project->owners.clear();
        for (const auto& owner : *owners)
            project->owners.push_back(VoruzaPublishUser::objectFromJson(owner));
    }
    project->fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields");
    project->tags = VoruzaPublishArrayKeyPathNilIfNull(json, "tags");
    // The counters are read relative to the "stats" object. One that is missing becomes zero,
    // unlike the optional fields above, which stay empty.
    const ns::Value stats = VoruzaPublishValueForKeyPath(json, "stats");
    project->appreciations = VoruzaPublishNumberKeyPathZeroIfNull(stats, "appreciations");
    project->views = VoruzaPublishNumberKeyPathZeroIfNull(stats, "views");
    project->comments = VoruzaPublishNumberKeyPathZeroIfNull(stats, "comments");
    project->matureContent = flagFrom(json, "mature_content");
    // No access given reads as the logged-out restriction.
    const auto access = VoruzaPublishStringKeyPathNilIfNull(json, "mature_access");
    // The fallback matters to anyCoverImageURL: a reply with "mature_content" 1 and no
    // "mature_access" gets access 1, which is not 0, so the placeholder is shown in place of the
    // cover.
    project->matureAccess = access ? VoruzaPublishMatureAccessFromString(*access) : 1;
    project->customCss = VoruzaPublishStringKeyPathNilIfNull(json, "custom_css");
    // The optional goes straight to the converter, which itself decides the level for a reply
    // without "privacy".
    project->privacyLevel = VoruzaPublishPrivacyLevelFromString(VoruzaPublishStringKeyPathNilIfNull(json, "privacy"));
    project->associatedWithTeam = flagFrom(json, "in_team");
    return project;
}

// Expects the project object itself, not one wrapped in "project", because the keys below are read
// from the top level of json.
std::shared_ptr<VoruzaPublishProject> VoruzaPublishProject::objectFromSingleProjectJson(const ns::Value& json)
{
    auto project = objectFromJson(json);
    if (!project)
        return nullptr;
    project->contentDescription = VoruzaPublishStringKeyPathNilIfNull(json, "description");
    project->modules = VoruzaPublishArrayKeyPathNilIfNull(json, "modules");
    project->license = VoruzaPublishStringKeyPathNilIfNull(json, "copyright.license");
    if (project->license)
        project->license = normalizeCopyrightLicense(*project->license);
    project->licenseDescription = VoruzaPublishStringKeyPathNilIfNull(json, "copyright.description");
    project->featured = VoruzaPublishArrayKeyPathNilIfNull(json, "features");
    project->html = VoruzaPublishStringKeyPathNilIfNull(json, "html");
    project->customCss = VoruzaPublishStringKeyPathNilIfNull(json, "custom_css");
    project->styles = VoruzaPublishDictKeyPathNilIfNull(json, "styles");
    // Both are emptied before "tools" is looked at, so a reply without tools gives an empty list
    // and an empty map.
    project->toolsUsed.clear();
    project->toolsUsedURLsDict.clear();
    if (auto tools = VoruzaPublishArrayKeyPathNilIfNull(json, "tools")) {
        for (const auto& tool : *tools) {
            // The synonym's title wins over the tool's own: a tool titled "Pen" with a synonym
            // titled "Ink" is listed as "Ink". The tool's own title serves when the synonym has
            // none, and a tool with neither is skipped.
            const ns::Value synonym = VoruzaPublishValueForKeyPath(tool, "synonym");
            if (auto title = VoruzaPublishStringKeyPathNilIfNull(synonym, "title")) {
                project->toolsUsed.push_back(*title);
                // Addresses come from the synonym and are keyed by its title. Two tools with the
                // same title appear twice in the list but share one map entry, which holds the
                // later address. Look-ups must allow for a title with no entry.
                if (auto address = VoruzaPublishURLKeyPathNilIfNull(synonym, "url"))
                    project->toolsUsedURLsDict[*title] = *address;
            } else if (auto own = VoruzaPublishStringKeyPathNilIfNull(tool, "title")) {
                project->toolsUsed.push_back(*own);
            }
        }
    }
    return project;
}

// Unwraps the "project" object and reads the basic fields, so modules, description and tools are
// not filled. Unlike objectFromJson it can return null, when "project" is missing or is not an
// object.
std::shared_ptr<VoruzaPublishProject> VoruzaPublishProject::objectFromProjectWrappedJson(const ns::Value& json)
{
    const ns::Value wrapped = VoruzaPublishValueForKeyPath(json, "project");
    if (!wrapped.isDictionary())
        return nullptr;
    return objectFromJson(wrapped);
}

std::string VoruzaPublishProject::normalizeCopyrightLicense(const std::string& license)
{
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // "cc by-nc" becomes "by-nc", while "CC by-nc" and "cc" stay as they are because case and the
    // space both count.
    if (license.rfind("cc ", 0) == 0)
        return license.substr(3);
    return license;
}

// Depends on the id alone, so changing the title or other fields leaves the hash as it was.
std::uint64_t VoruzaPublishProject::hash() const
{
    return hashOf(projectId);
}

bool VoruzaPublishProject::isEqual(const VoruzaPublishBaseModel* other) const
{
    return sameIdentity(*this, other);
}

std::string VoruzaPublishProject::description() const
{
    // The id shown is the hash converted to a signed number, so a hash in the upper half of the
    // unsigned range prints as negative.
    return "<VoruzaPublishProject id:'" + std::to_string(std::int64_t(hash())) + "', title:'" +
           title.value_or("(null)") + "'>";
}

std::optional<ns::URL> VoruzaPublishProject::anyCoverImageURL() const
{
    // Both conditions are needed: a mature project with access 0 shows its own cover, and so does
    // a project that is not mature, whatever its access value. The result can still be empty when
    // no cover was read.
    if (matureContent && matureAccess != 0)
        return VoruzaPublishMatureContentURL();
    return coverImageUrl;
}

namespace {

// The project's own fields in the archive's order.
template <class Coder> void projectFields(const VoruzaPublishProject& p, Coder&& put)
{
    // These turn an absent value into a null one, so put is called for the same keys in the same
    // order whatever the project holds.
    auto text = [](const std::optional<std::string>& v) { return v ? ns::Value(*v) : ns::Value(); };
    auto date = [](const std::optional<ns::Date>& v) { return v ? ns::Value(*v) : ns::Value(); };
    auto list = [](const ns::ArrayPtr& v) { return v ? ns::Value(v) : ns::Value(); };
    put("projectId", p.projectId);
    put("modifiedOn", date(p.modifiedOn));
    put("publishedOn", date(p.publishedOn));
    // The cover is stored as its text, which the decoder turns back into an address.
    put("coverImageUrl", p.coverImageUrl ? ns::Value(p.coverImageUrl->absoluteString()) : ns::Value());
    put("fields", list(p.fields));
    put("appreciations", p.appreciations);
    put("modules", list(p.modules));
    put("license", text(p.license));
    put("licenseDescription", text(p.licenseDescription));
    put("tags", list(p.tags));
    put("featured", list(p.featured));
    put("customCss", text(p.customCss));
    put("html", text(p.html));
    put("backgroundColor", text(p.backgroundColor));
}

} // namespace

void VoruzaPublishProject::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishContentObject::encodeWithCoder(coder);
    // projectFields hands over key and value, while the coder takes value and key; the lambda
    // swaps them. The team flag is written separately because it goes through encodeBool and is
    // read with decodeBool.
    projectFields(*this, [&](const char* key, const ns::Value& value) { coder.encodeObject(value, key); });
    coder.encodeBool(associatedWithTeam, "associatedWithTeam");
}

// Ties the class name to a function that builds a project from an archive. Run it before decoding
// archives that contain projects.
void VoruzaPublishProject::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishProject", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto p = std::make_shared<VoruzaPublishProject>();
        // Reads the content layer's keys into the new project, the counterpart of the base call in
        // encodeWithCoder.
        p->decodeContentKeys(coder);
        p->projectId = coder.decodeValue("projectId");
        p->modifiedOn = dateOf(coder.decodeValue("modifiedOn"));
        p->publishedOn = dateOf(coder.decodeValue("publishedOn"));
        p->coverImageUrl = VoruzaPublishWebURL(textOf(coder.decodeValue("coverImageUrl")));
        p->fields = coder.decodeValue("fields").array();
        p->appreciations = coder.decodeValue("appreciations");
        p->modules = coder.decodeValue("modules").array();
        p->license = textOf(coder.decodeValue("license"));
        p->licenseDescription = textOf(coder.decodeValue("licenseDescription"));
        p->tags = coder.decodeValue("tags").array();
        p->featured = coder.decodeValue("featured").array();
        p->customCss = textOf(coder.decodeValue("customCss"));
        p->html = textOf(coder.decodeValue("html"));
        p->backgroundColor = textOf(coder.decodeValue("backgroundColor"));
        p->associatedWithTeam = coder.decodeBool("associatedWithTeam");
        return p;
    });
}

// copyContentInto brings over the content layer's fields, and the rest are assigned here. Lists
// are copied as pointers, so the copy and the original share their contents.
std::shared_ptr<const ns::Coding> VoruzaPublishProject::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishProject>();
    copyContentInto(*other);
    other->projectId = projectId;
    other->modifiedOn = modifiedOn;
    other->publishedOn = publishedOn;
    other->coverImageUrl = coverImageUrl;
    other->fields = fields;
    other->appreciations = appreciations;
    other->modules = modules;
    other->license = license;
    other->licenseDescription = licenseDescription;
    other->tags = tags;
    other->featured = featured;
    other->customCss = customCss;
    other->html = html;
    other->backgroundColor = backgroundColor;
    other->associatedWithTeam = associatedWithTeam;
    return other;
}

std::any VoruzaPublishProject::activityViewControllerPlaceholderItem(ui::ActivityViewController*) const
{
    // An empty URL stands in for a missing address, which keeps the type inside the std::any the
    // same.
    return url.value_or(ns::URL());
}

std::any VoruzaPublishProject::activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                                         const std::string& activityType) const
{
    // The mail body leaves the title out; the subject line carries it.
    return VoruzaPublishActivityItem(activityType, "IDS_FOLIVOSDK_PROJECT_SHARE_EMAIL_BODY", std::nullopt,
                                     "IDS_FOLIVOSDK_PROJECT_SHARE_TWITTER_BODY", title, url);
}

std::string VoruzaPublishProject::activityViewControllerSubjectForActivityType(ui::ActivityViewController*,
                                                                               const std::string&) const
{
    return title.value_or(std::string());
}
