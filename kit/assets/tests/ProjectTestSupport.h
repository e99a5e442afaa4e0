/*
 * Gives project tests a fixture over an opened store, plus ways to make what a project takes in:
 * source files on disk, small images and projects in the root collection. SetUp opens the store
 * before a test body runs, because newProject and projectFolder rely on the context and root path
 * held by the base fixture.
 */
#pragma once

#include "AssetTestSupport.h"

#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/graphics/Image.h"

#include <fstream>
#include <sstream>

namespace assettest {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A store with helpers to make files that the project moves into its composite.
class ProjectTest : public StoreTest {
public:
    // The case tables' lambdas reach these through the fixture.
    using StoreTest::sql;
    std::string projectFolder(const std::shared_ptr<TWKProjectAsset>& project)
    {
        return root + "/projects/" + project->guid();
    }

protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        open();
    }
    std::string file(const std::string& text, const std::string& extension = "svg")
    {
        // The counter goes up before use, so the first default file is "in-1.svg" and equal texts
        // still get separate paths. An empty extension drops the dot too.
        auto path = (dir / ("in-" + std::to_string(++files) + (extension.empty() ? "" : "." + extension))).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::shared_ptr<TWKProjectAsset> newProject(const std::string& name = "Trip")
    {
        ns::ErrorPtr error;
        auto project = TWKProjectAsset::createProjectWithName(name, context->rootCollection(), &error);
        EXPECT_TRUE(project) << (error ? error->description() : "");
        return project;
    }
    static cg::Image image(std::uint8_t red)
    {
        auto image = cg::Image::create(4, 3, cg::PixelFormat::RGBA8Premultiplied);
        auto* p = image.mutableData();
        // Twelve is 4 by 3 pixels, at four bytes each. With alpha at 255, the premultiplied red
        // equals the plain value.
        for (int i = 0; i < 12; ++i) {
            p[i * 4] = red;
            p[i * 4 + 3] = 255;
        }
        return image;
    }
    int files = 0;
};

} // namespace assettest
