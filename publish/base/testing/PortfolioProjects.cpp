#include "publish/base/testing/PortfolioProjects.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gif_lib.h>

#include <cstdlib>

namespace publish_testing {

namespace {

std::string flatURL(const std::string& base, int image, int width, int height)
{
    return base + "/flat/" + moduleImageColour(image) + "_" + std::to_string(width) + "x" + std::to_string(height) +
           (moduleImageIsGif(image) ? ".gif" : ".png");
}

int writeToVector(GifFileType* gif, const GifByteType* data, int n)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + n);
    return n;
}

std::vector<std::uint8_t> flatGif(int r, int g, int b, int width, int height)
{
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeToVector, &error);
    if (!gif)
        return {};
    GifColorType colours[2] = {{GifByteType(r), GifByteType(g), GifByteType(b)}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(std::size_t(width), 0);
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        return {};
    return bytes;
}

} // namespace

std::string moduleImageColour(int image)
{
    static const char* const digits = "0123456789abcdef";
    const int channel[3] = {40 + (image * 53) % 200, 40 + (image * 97 + 60) % 200, 40 + (image * 151 + 120) % 200};
    std::string hex;
    for (int c : channel) {
        hex += digits[c / 16];
        hex += digits[c % 16];
    }
    return hex;
}

bool moduleImageIsGif(int image)
{
    return image % 8 == 3;
}

std::vector<std::uint8_t> flatPicture(const std::string& hex, int width, int height, bool gif)
{
    const auto component = [&](int at) {
        return int(std::strtol(hex.substr(std::size_t(at), 2).c_str(), nullptr, 16));
    };
    const int r = component(0), g = component(2), b = component(4);
    if (gif)
        return flatGif(r, g, b, width, height);
    auto picture = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = picture.mutableData();
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        p[3 * i] = std::uint8_t(r);
        p[3 * i + 1] = std::uint8_t(g);
        p[3 * i + 2] = std::uint8_t(b);
    }
    return cg::encodeImage(picture, cg::ImageType::PNG);
}

std::string modulesProjectRecord(long id, const std::string& imageBase)
{
    std::string modules;
    int image = 0, text = 0, embed = 0;
    for (int i = 0; i < kModulesProjectModules; ++i) {
        std::string module;
        if (i % 5 == 4) {
            // Ten between the images: texts and embeds taking turns, the last two texts.
            if ((text + embed) % 2 == 0 || embed == 4) {
                ++text;
                module = R"({"type":"text","text":"<p class=\"main-text\">Text module )" + std::to_string(text) +
                         (text == 2 ? R"( with <a href=\"https://net.example/more\">a link</a>)" : "") + R"(</p>"})";
            } else {
                module =
                    R"({"type":"embed","embed":"<iframe width=\"600\" height=\"338\" src=\"https://video.example/)" +
                    std::to_string(++embed) + R"(\"></iframe>"})";
            }
        } else {
            const int width = 600, height = 200 + (image % 4) * 50;
            const std::string url = flatURL(imageBase, image, width, height);
            module = R"({"type":"image","src":")" + url + R"(","sizes":{"original":")" + url + R"(","max_1240":")" +
                     url + R"("},"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
                     R"(,"full_bleed":)" + (image % 7 == 5 ? "1" : "0");
            if (image % 6 == 2)
                module += R"(,"caption":"Image )" + std::to_string(image + 1) + R"( of the set")";
            module += "}";
            ++image;
        }
        modules += (i ? "," : "") + module;
    }
    std::string record = PortfolioServer::fullProjectRecord(id, imageBase);
    const auto from = record.find(R"("modules":[)");
    const auto to = record.find(R"("html":)");
    const std::string styles =
        R"("styles":{"background":{"color":"#f4f1ea","image":{"url":")" + imageBase +
        R"(/pictures/48x48.png","repeat":"repeat","position":" right bottom "}},)"
        R"("spacing":{"project":{"top_margin":30},"modules":{"bottom_margin":16}},)"
        R"("text":{"title":{"font_family":"Georgia","font_size":"24px","color":"#222222"},)"
        R"("paragraph":{"font_size":"14px","color":"333333","text.paragraph.font_size":"1.5em"},)"
        R"("caption":{"font_style":"italic","color":"#777777"},"link":{"text_decoration":"underline"}}},)";
    return record.substr(0, from) + R"("modules":[)" + modules + "]," + styles + record.substr(to);
}

std::string matureProjectRecord(long id, long access, const std::string& imageBase)
{
    static const char* const kAccess[] = {"allowed", "logged-out", "restricted-geo", "restricted-age",
                                          "restricted-safe"};
    std::string record = PortfolioServer::fullProjectRecord(id, imageBase);
    const std::string plain = R"("mature_content":0)";
    const auto at = record.find(plain);
    return record.substr(0, at) + R"("mature_content":1,"mature_access":")" +
           kAccess[access < 0 || access > 4 ? 0 : access] + "\"" + record.substr(at + plain.size());
}

} // namespace publish_testing
