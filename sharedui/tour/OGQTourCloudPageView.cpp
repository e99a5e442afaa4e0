/*
 * Lays out palette and file pictures in a strip whose pictures are flattened into one image, and
 * tells how near a point is to a file picture. Building runs in a fixed order: sizes first, then
 * the frame, then the picture views, and last the drawing, which reads the bounds and the finished
 * list of views. The proximity query uses the same sizes and cell width as the layout, so a change
 * to the spacing must be made in both.
 */
#include "sharedui/tour/OGQTourCloudPageView.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/ImageView.h"
#include "sharedui/base/OGQUIUtilities.h"

#include <cmath>

std::shared_ptr<OGQTourCloudPageView> OGQTourCloudPageView::initWithFrame(const ui::Rect& frame,
                                                                          const std::vector<cg::Image>& paletteImages,
                                                                          const std::vector<cg::Image>& fileImages)
{
    auto view = make<OGQTourCloudPageView>();
    view->build(frame, paletteImages, fileImages);
    return view;
}

void OGQTourCloudPageView::build(const ui::Rect& frame, const std::vector<cg::Image>& palettes,
                                 const std::vector<cg::Image>& files)
{
    isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    padding_ = isPad_ ? 45 : 22;
    // The first picture stands for its whole list. An empty list gives a zero size, so it adds no
    // picture width to the strip.
    const auto sizeOf = [this](const std::vector<cg::Image>& list) -> ui::Size {
        if (list.empty())
            return {0, 0};
        const ui::Size size = list.front().size();
        if (isPad_)
            return size;
        // In single precision, as the pictures are halved.
        return {std::floor(float(size.width) / 2.0f), std::floor(float(size.height)) / 2.0f};
    };
    paletteSize_ = sizeOf(palettes);
    fileSize_ = sizeOf(files);
    // With three palettes 100 wide, three files 200 wide and a padding of 22, this is 300 + 3 *
    // 244 = 1032, which is three cells of 344.
    const double width =
        double(palettes.size()) * paletteSize_.width + double(files.size()) * (fileSize_.width + 2 * padding_);
    setFrame({frame.minX(), frame.minY(), width, fileSize_.height});

    const double c = cellWidth();
    const double middle = std::floor(bounds().height() / 2);
    const auto place = [&](const cg::Image& image, double centreX, ui::Size size) {
        auto picture = ui::ImageView::create(image);
        picture->setCenter({std::floor(centreX), middle});
        // On the pad the view keeps the size it was created with; on a phone it is shrunk about
        // its centre to the halved size, with whole-point origins.
        if (!isPad_)
            picture->setFrame({std::floor(picture->center().x - size.width / 2),
                               std::floor(picture->center().y - size.height / 2), size.width, size.height});
        pictures_.push_back(picture);
        addSubview(picture);
    };
    for (std::size_t i = 0; i < palettes.size(); ++i)
        place(palettes[i], paletteSize_.width / 2 + double(i) * c, paletteSize_);
    for (std::size_t j = 0; j < files.size(); ++j)
        place(files[j], paletteSize_.width + fileSize_.width / 2 + padding_ + double(j) * c, fileSize_);
    rasterise();
}

void OGQTourCloudPageView::rasterise()
{
    // The pictures become the strip's one contents image; their views stay in the tree, hidden, so the
    // compositor draws one image wherever the strip moves.
    const double scale = OGQUIScreenMainScreenScale();
    const ui::Size size = bounds().size;
    // Returning here leaves the picture views visible, as they are hidden only once they have been
    // drawn.
    if (size.width <= 0 || size.height <= 0)
        return;
    auto context = cg::BitmapContext::create(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    for (const auto& picture : pictures_) {
        context->drawImage(picture->image(), picture->frame());
        picture->setHidden(true);
    }
    layer()->setContents(context->makeImage());
}

double OGQTourCloudPageView::proximityToFileForPoint(ui::Point point) const
{
    const double x = point.x;
    if (x < 0 || x > bounds().width())
        return 0;
    const double c = cellWidth();
    const double first = paletteSize_.width + fileSize_.width / 2 + padding_;
    // The remainder keeps the sign of x - first, so a point left of the first file measures to it.
    double d = std::fmod(float(x - first), float(c));
    // Beyond half a cell the next file is the nearer one. With cells of 344, a point 300 past a
    // file's centre is 44 from the next and gives 0.56.
    if (d > c / 2)
        d = c - d;
    const double a = std::fabs(d);
    return a > 100 ? 0 : (100 - a) / 100;
}
