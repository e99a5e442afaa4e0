/*
 * Builds the picture-over-text column and keeps it laid out. setHintConfiguration is the way in:
 * it stores the shared configuration, hands the picture to the image view, turns the texts into
 * one attributed string for the text view and places both. The two subviews are made on first use,
 * so code that must not create them tests the pointers instead of calling the accessors.
 * layoutSubviews and sizeThatFits work from the text already in the text view, so new wording
 * shows only after another setHintConfiguration.
 */
#include "publish/kit/GXContentHintView.h"

#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TextView.h"
#include "publish/kit/base/FolivoColor.h"

#include <cmath>

namespace {

bool hasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// `bold` counts only for the system font; a kit face brings its own weight. A kit face that cannot
// be found falls back to the system font.
cg::Font kitOrSystem(GXContentHintViewStyle style, const char* kitFace, double size, bool bold)
{
    if (style == GXContentHintViewStyle::Kit) {
        if (auto font = cg::Font::fontWithName(kitFace, size)) {
            return *font;
        }
    }
    return bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size);
}

// The UTF-16 range of `part` at byte `at` of `text`.
cg::TextRange rangeAt(const std::string& text, std::size_t at, std::size_t bytes)
{
    // Strings are searched in bytes while attributed ranges count UTF-16 units. With "Café" as the
    // title and "Hi" as the body, the body starts at byte 7 but at unit 6, which gives {6, 2}. An
    // end that cannot be converted gives an empty range.
    const std::size_t start = ns::utf16OffsetFromUTF8(text, at).value_or(0);
    const std::size_t end = ns::utf16OffsetFromUTF8(text, at + bytes).value_or(start);
    return {start, end - start};
}

// The first place `part` appears in `text` regardless of case, as a byte offset; the shown text keeps its case.
std::size_t findIgnoringCase(const std::string& text, const std::string& part)
{
    // Each window compared has as many bytes as `part`, so the caller can use the size of `part`
    // for the range it marks. "retry" in "Tap Retry" matches at byte 4.
    const std::string wanted = ns::lowercaseString(part);
    // Adding on the left, rather than subtracting from text.size(), keeps the unsigned sum from
    // wrapping when `part` is longer than the text; the loop then does not run.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        // Only at the start of a character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            continue;
        }
        if (ns::lowercaseString(std::string_view(text).substr(at, part.size())) == wanted) {
            return at;
        }
    }
    return std::string::npos;
}

} // namespace

std::shared_ptr<GXContentHintView> GXContentHintView::create(const ui::Rect& frame)
{
    auto view = make<GXContentHintView>();
    view->setFrame(frame);
    view->setOpaque(false);
    return view;
}

void GXContentHintView::setDelegate(std::weak_ptr<ui::TextViewDelegate> delegate)
{
    // Stored first because textView() may create the text view right here and reads delegate_
    // while doing so.
    delegate_ = delegate;
    textView()->setDelegate(std::move(delegate));
}

std::shared_ptr<ui::ImageView> GXContentHintView::imageView()
{
    if (!imageView_) {
        imageView_ = ui::ImageView::create();
        imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                        ui::ViewAutoresizingFlexibleRightMargin);
        addSubview(imageView_);
    }
    return imageView_;
}

std::shared_ptr<ui::TextView> GXContentHintView::textView()
{
    if (!textView_) {
        textView_ = ui::TextView::create();
        textView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                                       ui::ViewAutoresizingFlexibleBottomMargin);
        textView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
        textView_->setDelegate(delegate_);
        textView_->setEditable(false);
        // Without scrolling, text below the frame could not be reached, so layoutSubviews gives
        // the view the full height of its text.
        textView_->setScrollEnabled(false);
        textView_->setScrollsToTop(false);
        addSubview(textView_);
    }
    return textView_;
}

cg::AttributedString GXContentHintView::attributedTextForConfiguration(const GXContentHintViewConfiguration& c)
{
    const bool title = hasText(c.title), body = hasText(c.body);
    const bool link = hasText(c.linkText) && c.linkURL.has_value();
    // Separators are added only after earlier text, so a body alone starts at 0. "Oops", "No net"
    // and "Retry" start at 0, 6 and 15.
    std::string text;
    if (title) {
        text += *c.title;
    }
    if (body) {
        if (!text.empty()) {
            text += "\n\n";
        }
        text += *c.body;
    }
    if (link) {
        if (!text.empty()) {
            text += "\n\n\n";
        }
        text += *c.linkText;
    }
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    cg::TextAttributes paragraph;
    paragraph.paragraphStyle = centred;
    // The centring covers the whole string, separators included; fonts and colours are added part
    // by part below.
    cg::MutableAttributedString out(text, paragraph);
    const auto style = c.style;
    if (title) {
        cg::TextAttributes a;
        a.font = kitOrSystem(style, "VoruzaClean-Light", 15, false);
        a.foregroundColor = FolivoColor::folivoOverlayTitleColor();
        out.addAttributes(a, rangeAt(text, text.find(*c.title), c.title->size()));
    }
    if (body) {
        cg::TextAttributes a;
        a.font = kitOrSystem(style, "VoruzaClean-Light", 12, true);
        a.foregroundColor = FolivoColor::folivoOverlaySubtitleColor();
        out.addAttributes(a, rangeAt(text, text.find(*c.body), c.body->size()));
    }
    if (link) {
        cg::TextAttributes a;
        a.link = *c.linkURL;
        a.font = kitOrSystem(style, "VoruzaClean-Regular", 13, true);
        a.foregroundColor = FolivoColor::folivoBlueColor();
        const std::size_t at = findIgnoringCase(text, *c.linkText);
        if (at != std::string::npos) {
            out.addAttributes(a, rangeAt(text, at, c.linkText->size()));
        }
    }
    return out;
}

double GXContentHintView::sideMargin(double width)
{
    // A twentieth of the width, cut to whole points: 375 gives 18.75, so 18, which leaves 339 for
    // the text. Narrowing to float first rounds a product a hair under a whole number up to it, so
    // floor does not lose a point.
    return std::floor(static_cast<float>(width * 0.05));
}

double GXContentHintView::imageHeightFor(double width) const
{
    if (!configuration_ || !configuration_->image) {
        return 0;
    }
    // A picture wider than the view is measured at the view's width, its height in proportion.
    const cg::Size size = configuration_->image.size();
    // A 640 by 400 picture in a width of 320 gets the scale 0.5 and the height 200. A narrower
    // picture keeps its height, as nothing is enlarged.
    const double scale = size.width > width && size.width > 0 ? width / size.width : 1;
    return size.height * scale;
}

void GXContentHintView::setHintConfiguration(std::shared_ptr<GXContentHintViewConfiguration> configuration)
{
    // The object is shared, not copied. Null is allowed and empties both the picture and the text.
    configuration_ = std::move(configuration);
    const double width = bounds().width();
    auto image = imageView();
    image->setImage(configuration_ ? configuration_->image : cg::Image());
    image->sizeToFit();
    auto text = textView();
    const ui::Rect f = text->frame();
    // The width goes in before the text is fitted, since the height depends on where the lines
    // wrap.
    text->setFrame({f.minX(), f.minY(), width - 2 * sideMargin(width), f.height()});
    text->setAttributedText(configuration_ ? attributedTextForConfiguration(*configuration_) : cg::AttributedString());
    text->sizeToFit();
    // Called directly instead of waiting for the next layout pass, so both frames are in place on
    // return.
    layoutSubviews();
}

ui::Size GXContentHintView::sizeThatFits(ui::Size size) const
{
    const double image = configuration_ && configuration_->image ? imageHeightFor(size.width) + kImageGap : 0;
    // Measured by a text view set up as the shown one, at the full width.
    auto measure = ui::TextView::create({0, 0, size.width, 0});
    // A const method cannot call textView(), which may create the view; before there is one, an
    // empty text is measured.
    if (textView_) {
        measure->setAttributedText(textView_->attributedText());
    }
    return {size.width, image + measure->sizeThatFits({size.width, 0}).height};
}

void GXContentHintView::layoutSubviews()
{
    const double width = bounds().width();
    double top = 0;
    if (configuration_ && configuration_->image) {
        const cg::Size size = configuration_->image.size();
        // A picture 100 wide in a view 320 wide starts at 110. If it is 80 high, the text starts
        // at 104, after the gap of 24.
        const double x = std::floor(static_cast<float>((width - size.width) * 0.5));
        imageView()->setFrame({x, 0, size.width, size.height});
        top = imageView()->frame().maxY() + kImageGap;
    }
    const double margin = sideMargin(width);
    auto text = textView();
    const double textWidth = width - 2 * margin;
    // The height is measured at the very width the frame gets, so the lines wrap as they were
    // measured.
    text->setFrame({margin, top, textWidth, text->sizeThatFits({textWidth, 0}).height});
}
