#include "publish/base/content/VoruzaPublishContent.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

ns::Value archiveJson(const std::string& text)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value());
}

// python's plistlib reading of an archive file: the root object's class and its field names, sorted.
std::string readByPlistlib(const std::string& path)
{
    const std::string script = "import sys, plistlib\n"
                               "top = plistlib.load(open(sys.argv[1], 'rb'))['$top']\n"
                               "print(top['$class'], ' '.join(sorted(top['$fields'])))\n";
    std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                       ns::testing::shellQuoted(path) + " 2>&1");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// An archive of the project class with one field alone, as an older writer might have left it.
class TitleOnly : public ns::Coding {
public:
    explicit TitleOnly(std::string className) : className_(std::move(className)) {}
    std::string archiveClassName() const override { return className_; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value("Old"), "title"); }
    std::shared_ptr<const ns::Coding> copyObject() const override { return nullptr; }

private:
    std::string className_;
};

class VoruzaPublishContentArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VoruzaPublishRegisterArchiveClasses();
        char pattern[] = "/tmp/pelloc-archive-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { (void)ns::testing::removeTree(folder); }
    std::string folder;
};

TEST_F(VoruzaPublishContentArchiveTest, ProjectsAndWorksInProgressGoThroughTheKeyedArchiver)
{
    auto project = VoruzaPublishProject::objectFromSingleProjectJson(archiveJson(R"({
        "id": 12, "name": "Dunes", "url": "https://n.example/p/12", "custom_css": ".a{}", "html": "<p>x</p>",
        "owners": [{"id": 3, "username": "ann"}], "covers": {"404": "https://c/404"}, "mature_content": 1,
        "mature_access": "restricted-age", "privacy": "teams", "stats": {"views": 5, "appreciations": 7},
        "in_team": 1, "styles": {"text": {}}, "tools": [{"title": "Pelloc"}], "copyright": {"license": "cc by"}})"));
    ASSERT_TRUE(project);
    const std::string path = folder + "/project.archive";
    ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Archivable(project), path));
    const std::string read = readByPlistlib(path);
    EXPECT_EQ(read.rfind("VoruzaPublishProject ", 0), 0u) << read;
    for (const char* key : {"customCss", "html", "projectId", "coverImageUrl", "license", "associatedWithTeam", "title",
                            "owners", "matureAccess", "privacyLevel", "views", "appreciations"})
        EXPECT_NE(read.find(std::string(" ") + key), std::string::npos) << key << " in " << read;
    for (const char* key : {"toolsUsed", "toolsUsedURLsDict", "styles"})
        EXPECT_EQ(read.find(std::string(" ") + key + " "), std::string::npos) << key << " in " << read;

    auto back = ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
    ASSERT_TRUE(back);
    auto decoded = back->objectAs<VoruzaPublishProject>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->customCss, ".a{}");
    EXPECT_EQ(decoded->html, "<p>x</p>");
    EXPECT_EQ(decoded->license, "by");
    EXPECT_TRUE(decoded->toolsUsed.empty());
    EXPECT_FALSE(decoded->styles);
    EXPECT_EQ(decoded->hash(), 12u);
    EXPECT_EQ(decoded->appreciations.integerValue(), 7);
    EXPECT_EQ(decoded->matureAccess, 3);
    EXPECT_TRUE(decoded->matureContent);
    EXPECT_TRUE(decoded->associatedWithTeam);
    EXPECT_EQ(decoded->privacyLevel, VoruzaPublishPrivacyLevel::Teams);
    ASSERT_EQ(decoded->owners.size(), 1u);
    EXPECT_EQ(decoded->owners[0]->uniqueName, "ann");
    EXPECT_EQ(decoded->url->absoluteString(), "https://n.example/p/12");
    EXPECT_EQ(decoded->coverImageUrl->absoluteString(), "https://c/404");

    auto wip = VoruzaPublishWorkInProgress::objectFromJson(archiveJson(R"({"id": 4, "title": "Boats",
        "stats": {"views": 2}, "revisions": {"r": {"id": 9, "created_on": 100, "tags": ["sea"],
        "images": {"big": {"url": "https://i/big", "width": 100, "height": 50}}}}})"));
    const std::string wipPath = folder + "/wip.archive";
    ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Archivable(wip), wipPath));
    const std::string wipRead = readByPlistlib(wipPath);
    EXPECT_EQ(wipRead.rfind("VoruzaPublishWorkInProgress ", 0), 0u) << wipRead;
    for (const char* key : {"workInProgressId", "revisionCount", "revisions", "stats", "title"})
        EXPECT_NE(wipRead.find(std::string(" ") + key), std::string::npos) << key;
    auto wipBack = ns::KeyedUnarchiver::unarchiveObjectWithFile(wipPath)->objectAs<VoruzaPublishWorkInProgress>();
    ASSERT_TRUE(wipBack);
    ASSERT_EQ(wipBack->revisions.size(), 1u);
    EXPECT_EQ(wipBack->revisions[0]->tags, std::vector<std::string>{"sea"});
    ASSERT_EQ(wipBack->revisions[0]->images.size(), 1u);
    EXPECT_EQ(wipBack->revisions[0]->images[0]->size, (cg::Size{100, 50}));
    EXPECT_EQ(wipBack->revisions[0]->images[0]->path, "https://i/big");
    EXPECT_EQ(wipBack->stats->objectForKey("views").integerValue(), 2);

    // An archive lacking keys decodes with the defaults.
    for (const char* className : {"VoruzaPublishProject", "VoruzaPublishWorkInProgress"}) {
        auto data =
            ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(std::make_shared<TitleOnly>(className)));
        ASSERT_TRUE(data);
        auto object = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
        ASSERT_TRUE(object);
        auto content = object->objectAs<VoruzaPublishContentObject>();
        ASSERT_TRUE(content) << className;
        EXPECT_EQ(content->title, "Old");
        EXPECT_EQ(content->views.integerValue(), -1) << className;
        EXPECT_EQ(content->comments.integerValue(), -1) << className;
        EXPECT_EQ(content->contentDescription, "");
        EXPECT_TRUE(content->owners.empty());
        EXPECT_FALSE(content->matureContent);
        EXPECT_EQ(content->privacyLevel, VoruzaPublishPrivacyLevel::Public);
    }
}

TEST_F(VoruzaPublishContentArchiveTest, CopiesKeepTheirFieldsAndEqualityGoesByIdentifier)
{
    auto project = VoruzaPublishProject::objectFromSingleProjectJson(archiveJson(R"({"id":"12","name":"Dunes",
        "html":"<p/>","tools":[{"title":"Pelloc"}],"styles":{"a":1},"fields":["Art"],"in_team":true})"));
    project->backgroundColor = "ffffff";
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishProject>(project->copyObject());
    ASSERT_TRUE(copy) << "a project copies as a project";
    EXPECT_EQ(copy->title, "Dunes");
    EXPECT_EQ(copy->html, "<p/>");
    EXPECT_EQ(copy->fields, project->fields);
    EXPECT_EQ(copy->backgroundColor, "ffffff");
    EXPECT_TRUE(copy->associatedWithTeam);
    EXPECT_TRUE(copy->toolsUsed.empty()) << "tools are not copied";
    EXPECT_FALSE(copy->styles);

    auto wip = VoruzaPublishWorkInProgress::objectFromJson(archiveJson(
        R"({"id":4,"title":"W","stats":{"views":1},"revisions":{"a":{"id":9,"description":"d","tags":["x"]}}})"));
    auto wipCopy = std::dynamic_pointer_cast<const VoruzaPublishWorkInProgress>(wip->copyObject());
    ASSERT_TRUE(wipCopy);
    EXPECT_EQ(wipCopy->revisions, wip->revisions);
    EXPECT_EQ(wipCopy->stats, wip->stats);
    EXPECT_EQ(wipCopy->title, "W");
    auto revisionCopy = std::dynamic_pointer_cast<const VoruzaPublishWIPRevision>(wip->revisions[0]->copyObject());
    ASSERT_TRUE(revisionCopy);
    EXPECT_EQ(revisionCopy->revisionId.integerValue(), 9);
    EXPECT_FALSE(revisionCopy->revisionDescription) << "a revision copies its identifier alone";
    EXPECT_TRUE(revisionCopy->tags.empty());

    auto same = VoruzaPublishProject::objectFromJson(archiveJson(R"({"id":12,"name":"Other title"})"));
    auto different = VoruzaPublishProject::objectFromJson(archiveJson(R"({"id":13,"name":"Dunes"})"));
    auto zero = VoruzaPublishProject::objectFromJson(archiveJson(R"({"id":0})"));
    auto zeroToo = VoruzaPublishProject::objectFromJson(archiveJson(R"({"id":0})"));
    EXPECT_TRUE(project->isEqual(same.get()));
    EXPECT_FALSE(project->isEqual(different.get()));
    EXPECT_TRUE(zero->isEqual(zero.get()));
    EXPECT_FALSE(zero->isEqual(zeroToo.get()));
    EXPECT_FALSE(project->isEqual(wip.get())) << "a work in progress is no project";
    auto wipZero = VoruzaPublishWorkInProgress::objectFromJson(archiveJson(R"({"id":0})"));
    EXPECT_TRUE(wipZero->isEqual(wipZero.get()));
    EXPECT_FALSE(wipZero->isEqual(VoruzaPublishWorkInProgress::objectFromJson(archiveJson(R"({"id":0})")).get()));
    EXPECT_TRUE(wip->isEqual(VoruzaPublishWorkInProgress::objectFromJson(archiveJson(R"({"id":"4"})")).get()));

    // A new content object: unknown counters, empty texts, public.
    VoruzaPublishWorkInProgress fresh;
    EXPECT_EQ(fresh.views.integerValue(), -1);
    EXPECT_EQ(fresh.workInProgressId.integerValue(), -1);
    EXPECT_EQ(fresh.revisionCount.integerValue(), -1);
    EXPECT_EQ(fresh.title, "");
    EXPECT_EQ(fresh.privacyLevel, VoruzaPublishPrivacyLevel::Public);
}

} // namespace
