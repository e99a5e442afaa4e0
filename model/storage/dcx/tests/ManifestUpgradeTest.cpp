#include "ManifestTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestFormatConverter.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string kData = PELLOC_TEST_DATA_DIR "/upgrade/";

// Each old fixture, read and written back, equals its golden version-5 file; new UUIDs compare as "<uuid>".
TEST(VoruzaDCXManifestUpgrade, EachOldVersionReadsAndWritesBackAsItsGoldenFile)
{
    dcxtest::TempDir dir;
    std::string args;
    for (const char* version : {"v0", "v1", "v2", "v3", "v4"}) {
        SCOPED_TRACE(version);
        ns::ErrorPtr error;
        auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(kData + version + ".json", &error);
        ASSERT_TRUE(manifest) << (error ? error->description() : "");
        EXPECT_FALSE(manifest->isDirty());
        EXPECT_EQ(manifest->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
        std::string out = dir / (std::string(version) + "-out.json");
        ASSERT_TRUE(manifest->writeToFile(out, false, &error));
        args += " '" + out + "' '" + kData + version + "-golden.json'";
    }
    std::string result = dcxtest::python(dir, R"(
import json, re, sys
uuid = re.compile(r"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
def norm(v):
    if isinstance(v, dict):
        return {norm(k): norm(x) for k, x in v.items()}
    if isinstance(v, list):
        return [norm(x) for x in v]
    if isinstance(v, str) and uuid.match(v):
        return "<uuid>"
    return v
files = sys.argv[1:]
for out, golden in zip(files[0::2], files[1::2]):
    got = json.dumps(norm(json.load(open(out))), sort_keys=True)
    want = json.dumps(json.load(open(golden)), sort_keys=True)
    assert got == want, out + "\n" + got + "\n" + want
    assert type(json.load(open(out))["manifest-format-version"]) is int
print("ok")
)",
                                         args);
    EXPECT_EQ(result, "ok\n");
}

TEST(VoruzaDCXManifestUpgrade, CasesOfTheSteps)
{
    // The file of a component without an id stays linked under the id it is given.
    auto v4 = VoruzaDCXManifest::manifestWithContentsOfFile(kData + "v4.json");
    ASSERT_TRUE(v4);
    auto nameless = v4->componentWithAbsolutePath("/page/nameless.svg");
    ASSERT_TRUE(nameless);
    auto map = v4->valueForKey("local").dictionary()->objectForKey("copyOnWrite#storageIds").dictionary();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->objectForKey(*nameless->componentId()), ns::Value("FILE-NAMELESS.svg"));

    // Version 4 without storage ids gets no map; no "local" gets one with version 1 only.
    auto plain = dcxtest::manifestFrom(
        R"({"id":"P","name":"n","type":"t","manifest-format-version":4,"components":[{"id":"c","path":"a"}]})");
    ASSERT_TRUE(plain);
    auto local = plain->valueForKey("local").dictionary();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->count(), 1u);
    EXPECT_EQ(local->objectForKey("version"), ns::Value(1));

    // A top-level etag that survives the steps becomes the manifest's etag.
    auto bound = dcxtest::manifestFrom(R"({"id":"B","name":"n","type":"t","manifest-format-version":2,"etag":"E"})");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->etag(), "E");
    EXPECT_FALSE(bound->rootNode()->dict()->containsKey("etag"));

    // Version 0, or no version at all, needs "_links": error 3 without details.
    for (const char* text : {R"({"id":"X","name":"n","type":"t","manifest-format-version":0})",
                             R"({"id":"X","name":"n","type":"t","_links":{}})"}) {
        SCOPED_TRACE(text);
        ns::ErrorPtr error;
        EXPECT_FALSE(dcxtest::manifestFrom(text, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "VoruzaDCXErrorDomain");
        EXPECT_EQ(error->code(), 3);
        EXPECT_TRUE(!error->userInfo() || error->userInfo()->empty());
    }
}

TEST(VoruzaDCXManifestUpgrade, TheStepsChangeOnlyWhatIsPresent)
{
    // Each step on its own over a bare dictionary only sets the version.
    for (unsigned long from = 1; from < 5; ++from) {
        auto dict = ns::Dictionary::create({{"name", "n"}});
        ASSERT_TRUE(VoruzaDCXManifestFormatConverter::updateManifestDictionary(dict, from));
        EXPECT_EQ(dict->objectForKey("manifest-format-version"), ns::Value(5));
        EXPECT_EQ(dict->objectForKey("local").dictionary()->objectForKey("version"), ns::Value(1));
        EXPECT_EQ(dict->count(), 3u);
    }
    EXPECT_EQ(
        VoruzaDCXManifestFormatConverter::DCXTypeMapperToVersion4().at("application/vnd.voruza.zintel.pellocBook+cd"),
        "application/vnd.voruza.pelloc.project+dcx");
}

} // namespace
