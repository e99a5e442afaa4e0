#include "publish/VoruzaPublishProjectTableItem.h"

#include <cmath>
#include <numbers>

std::shared_ptr<VoruzaPublishProjectTableItem> VoruzaPublishProjectTableItem::itemWithImagePath(std::string path)
{
    auto item = std::make_shared<VoruzaPublishProjectTableItem>();
    item->type = VoruzaPublishProjectModuleType::Image;
    item->imagePath = std::move(path);
    return item;
}

std::shared_ptr<VoruzaPublishProjectTableItem>
VoruzaPublishProjectTableItem::itemWithEmbedHtml(std::string html, std::optional<cg::Image> image,
                                                 std::uint64_t embedSequence, std::optional<std::string> embedHost)
{
    auto item = std::make_shared<VoruzaPublishProjectTableItem>();
    item->type = VoruzaPublishProjectModuleType::Embed;
    item->html = std::move(html);
    item->embedImage = std::move(image);
    item->embedSequence = embedSequence;
    item->embedHost = std::move(embedHost);
    return item;
}

long VoruzaPublishProjectTableItem::quarterTurns() const
{
    return std::lround(rotationRadiansAdjustment / (std::numbers::pi / 2));
}
