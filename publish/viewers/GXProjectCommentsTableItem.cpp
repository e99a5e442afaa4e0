/*
 * Shows a comment row with avatar, name, linked body and date, and a placeholder row of plain
 * bars. The comment cell makes its subviews on first use, so filling, layout and reuse may reach
 * them in any order. Filling sets the contents and layout stacks them, while the row height is
 * worked out separately with throwaway views that repeat the same fonts, widths and gaps; a change
 * to one has to be made in the other. Taps on avatar, name and links go on to the cell's delegate,
 * if it takes them.
 */
#include "publish/viewers/GXProjectCommentsTableItem.h"

#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/LinkDetector.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <algorithm>

namespace {

constexpr ui::Color rgb(int r, int g, int b)
{
    // Dividing by a double keeps the fraction: 229 becomes about 0.898, where integer division
    // would give 0.
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

constexpr ui::Color kClear{0, 0, 0, 0};
// 12 + 39 + 15 + 12: the margin, the avatar, the gap to the text and the right margin.
constexpr double kTextColumnInset = 78;

// The line height multiple affects how tall the body is, so the row height has to be measured with
// these attributes too.
cg::TextAttributes commentAttributes(cg::LineBreakMode mode)
{
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = mode;
    paragraph.lineHeightMultiple = 1.2;
    cg::TextAttributes attributes;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

// The body with its links marked, as the platform's link detection shows them in a text view.
cg::AttributedString commentText(const std::optional<std::string>& body, const cg::TextAttributes& attributes,
                                 const std::optional<cg::Color>& linkColor)
{
    // An absent body becomes an empty text, so the label is still measured and placed.
    cg::MutableAttributedString text(body.value_or(""), attributes);
    for (const auto& match : ns::LinkDetector::linksInString(text.string())) {
        cg::TextAttributes link;
        link.link = match.url;
        if (linkColor)
            link.foregroundColor = *linkColor;
        text.addAttributes(link, {match.range.location, match.range.length});
    }
    return text;
}

// The text view draws each line inset by its line padding; the comment column wants none.
void setUpCommentTextView(ui::TextView& view)
{
    // Applied both to the cell's own text view and to the one that measures row heights, so that
    // the two wrap alike.
    view.setFont(cg::Font::systemFont(14));
    view.setTextContainerInset({0, -ui::TextView::kLinePadding, 0, -ui::TextView::kLinePadding});
    view.setScrollEnabled(false);
    view.setEditable(false);
}

std::string dateText(const std::shared_ptr<VoruzaPublishComment>& comment)
{
    // A missing comment or time gives an empty date; the label is still laid out.
    if (!comment || !comment->timestamp)
        return {};
    return GXProjectCommentsDateFormatter().stringFromDate(*comment->timestamp);
}

std::string authorName(const std::shared_ptr<VoruzaPublishComment>& comment)
{
    return comment && comment->user ? comment->user->displayName.value_or("") : std::string{};
}

// Covers both kinds of row and gives 0 for anything else. The margin is meant for the pad layout,
// and callers ask for it only there.
double padMargin(const GXRowObject& object)
{
    if (auto comment = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object))
        return comment->commentHMargin;
    if (auto mock = std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object))
        return mock->commentHMargin;
    return 0;
}

// The width is set first so that the text wraps within it. The view is left at the origin, so
// callers must give it its final frame afterwards, and they cap the returned width because a
// one-line label can come out wider than asked.
ui::Size fitted(ui::View& view, double width)
{
    view.setFrame({0, 0, width, view.frame().size.height});
    view.sizeToFit();
    return view.frame().size;
}

} // namespace

std::shared_ptr<GXProjectCommentsTableItem>
GXProjectCommentsTableItem::itemWithComment(std::shared_ptr<VoruzaPublishComment> comment)
{
    // A null comment is accepted: the code that reads it tests for that and shows an empty row.
    auto item = std::make_shared<GXProjectCommentsTableItem>();
    item->comment = std::move(comment);
    return item;
}

ns::DateFormatter& GXProjectCommentsDateFormatter()
{
    // Made once for the process, on the main thread as every cell; a later change of locale keeps this one.
    static ns::DateFormatter* formatter = [] {
        // Never deleted, so the returned reference stays good until the process ends.
        auto* made = new ns::DateFormatter;
        made->setDateFormat(
            project_viewer::text("IDS_FOLIVOSDK_PROJECT_COMMENTS_TABLECELL_DATE_FORMAT", "MMM d 'at' h:mma"));
        return made;
    }();
    return *formatter;
}

std::shared_ptr<GXProjectCommentsTableItemCell>
GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<GXProjectCommentsTableItemCell>();
    cell->setUpKitCell(style, reuseIdentifier);
    return cell;
}

cg::TextAttributes GXProjectCommentsTableItemCell::commentTextAttributes()
{
    return commentAttributes(cg::LineBreakMode::ByWordWrapping);
}

// Differs from the normal attributes only in cutting the text off at the tail instead of wrapping
// it; setEditing switches between the two.
cg::TextAttributes GXProjectCommentsTableItemCell::commentEditingTextAttributes()
{
    return commentAttributes(cg::LineBreakMode::ByTruncatingTail);
}

cg::Color GXProjectCommentsTableItemCell::separatorColor()
{
    return rgb(229, 229, 229);
}

const std::shared_ptr<GXAvatarView>& GXProjectCommentsTableItemCell::avatar()
{
    if (!avatar_) {
        avatar_ = GXAvatarView::create();
        // shared_from_this needs the cell to be owned by a shared pointer already, so this
        // accessor must not be called from a constructor.
        avatar_->setDelegate(std::static_pointer_cast<GXProjectCommentsTableItemCell>(shared_from_this()));
        avatar_->setLoadingColor(FolivoColor::folivoImagePlaceholderColor());
        contentView()->addSubview(avatar_);
    }
    return avatar_;
}

const std::shared_ptr<ui::Label>& GXProjectCommentsTableItemCell::userLabel()
{
    if (!userLabel_) {
        userLabel_ = ui::Label::create();
        userLabel_->setFont(cg::Font::boldSystemFont(14));
        userLabel_->setTextColor(rgb(47, 47, 47));
        userLabel_->setBackgroundColor(kClear);
        userLabel_->setTextAlignment(cg::TextAlignment::Left);
        userLabel_->setNumberOfLines(1);
        auto tap = ui::TapGestureRecognizer::create();
        // The cell owns the label, which owns the recogniser and its handler. A strong pointer
        // here would close that circle and keep the cell alive for good.
        std::weak_ptr<GXProjectCommentsTableItemCell> weak =
            std::static_pointer_cast<GXProjectCommentsTableItemCell>(shared_from_this());
        tap->addTarget(this, "openProfile", [weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock())
                cell->openProfile();
        });
        userLabel_->addGestureRecognizer(tap);
        // Labels ignore touches by default, so without this the tap would never arrive.
        userLabel_->setUserInteractionEnabled(true);
        contentView()->addSubview(userLabel_);
    }
    return userLabel_;
}

const std::shared_ptr<GXLongPressLinkTextView>& GXProjectCommentsTableItemCell::commentLabel()
{
    if (!commentLabel_) {
        commentLabel_ = GXLongPressLinkTextView::create();
        commentLabel_->setBackgroundColor(kClear);
        commentLabel_->setTextColor(rgb(56, 56, 56));
        setUpCommentTextView(*commentLabel_);
        // The platform's tap on the status bar scrolls only when a single scroll view on screen
        // accepts it. A text view is a scroll view too, so each row steps aside.
        commentLabel_->setScrollsToTop(false);
        auto self = std::static_pointer_cast<GXProjectCommentsTableItemCell>(shared_from_this());
        // The cell hears both plain taps and long presses on links and passes them on to its own
        // delegate.
        commentLabel_->setDelegate(self);
        commentLabel_->setLongPressDelegate(self);
        contentView()->addSubview(commentLabel_);
    }
    return commentLabel_;
}

const std::shared_ptr<ui::Label>& GXProjectCommentsTableItemCell::timestampLabel()
{
    if (!timestampLabel_) {
        timestampLabel_ = ui::Label::create();
        timestampLabel_->setFont(cg::Font::systemFont(12));
        timestampLabel_->setTextColor(rgb(136, 136, 136));
        timestampLabel_->setBackgroundColor(kClear);
        timestampLabel_->setNumberOfLines(1);
        contentView()->addSubview(timestampLabel_);
    }
    return timestampLabel_;
}

const std::shared_ptr<ui::View>& GXProjectCommentsTableItemCell::topDiv()
{
    if (!topDiv_) {
        topDiv_ = ui::View::create();
        topDiv_->setBackgroundColor(separatorColor());
        // Added to the cell itself, unlike the other subviews, so it does not move along with the
        // content view.
        addSubview(topDiv_);
    }
    return topDiv_;
}

const std::shared_ptr<ui::View>& GXProjectCommentsTableItemCell::ownerBgView()
{
    if (!ownerBgView_) {
        ownerBgView_ = ui::View::create();
        ownerBgView_->setUserInteractionEnabled(false);
        // Inserted at the bottom, so it stays behind the text and avatar whichever of them was
        // made first.
        contentView()->insertSubview(ownerBgView_, 0);
    }
    return ownerBgView_;
}

// Null when the cell holds no item or one of another type, so callers have to test it.
std::shared_ptr<GXProjectCommentsTableItem> GXProjectCommentsTableItemCell::commentItem() const
{
    return std::dynamic_pointer_cast<GXProjectCommentsTableItem>(item());
}

void GXProjectCommentsTableItemCell::itemDidChange()
{
    auto item = commentItem();
    if (!item)
        return;
    ownerBgView()->setBackgroundColor(kClear);
    avatar()->setProfile(item->comment ? item->comment->user : nullptr);
    userLabel()->setText(authorName(item->comment));
    // Links take the host's accent only while someone here takes them; else they keep the text view's look.
    std::optional<cg::Color> linkColor;
    // The delegate is optional and so is each of its methods, hence the two tests before relying
    // on it.
    if (auto delegate = this->delegate(); delegate && delegate->implementsOpenWebURL())
        linkColor = project_viewer::accentColor();
    commentLabel()->setAttributedText(
        commentText(item->comment ? item->comment->body : std::nullopt, commentTextAttributes(), linkColor));
    timestampLabel()->setText(dateText(item->comment));
    (void)topDiv(); // made with the fill so that the hairline shows from the first layout
    setNeedsLayout();
}

void GXProjectCommentsTableItemCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    auto item = commentItem();
    const double hMargin = item ? item->commentHMargin : 0;
    const bool pad = isPad();
    const auto content = contentView()->bounds();
    // Only the pad layout takes the margin off both sides. With a content width of 768 and a
    // margin of 50 the row is 668 wide and the text column 590; without the pad margins, 320
    // leaves 242 for the text.
    const double width = content.size.width - (pad ? 2 * hMargin : 0);
    const double left = pad ? hMargin : kGXProjectCommentsCellHMarginLeft;
    const double textWidth = width - kTextColumnInset;

    ownerBgView()->setFrame({left, 0, width, content.size.height});
    // One device pixel: half a point on a screen of scale 2.
    topDiv()->setFrame({left, 0, width, 1 / ui::Screen::mainScreen()->scale()});
    avatar()->setFrame({left, 12, 39, 39});
    const double x = avatar()->frame().maxX() + 15;

    // Name, body and date are placed in this order because each takes its top from the bottom of
    // the one before. Each is fitted first, as fitting moves the view back to the origin.
    auto name = fitted(*userLabel(), textWidth);
    userLabel()->setFrame({x, 11, std::min(textWidth, name.width), name.height});
    auto text = fitted(*commentLabel(), textWidth);
    commentLabel()->setFrame({x, userLabel()->frame().maxY() - 1, std::min(textWidth, text.width), text.height});
    auto date = fitted(*timestampLabel(), textWidth);
    timestampLabel()->setFrame({x, commentLabel()->frame().maxY() + 3, std::min(textWidth, date.width), date.height});
}

double GXProjectCommentsTableItemCell::tableViewRowHeightForObject(ui::TableView& tableView, const GXRowObject& object)
{
    auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object);
    auto comment = item ? item->comment : nullptr;
    // There is no cell to ask here, so the table's width is used in place of the content view's.
    const double width = tableView.bounds().size.width - (isPad() ? 2 * padMargin(object) : 0);
    const double textWidth = width - kTextColumnInset;

    auto name = ui::Label::create();
    name->setFont(cg::Font::boldSystemFont(14));
    name->setNumberOfLines(1);
    name->setText(authorName(comment));
    const double nameHeight = fitted(*name, textWidth).height;

    auto text = ui::TextView::create();
    setUpCommentTextView(*text);
    // No link colour is passed, since colour does not change the size.
    text->setAttributedText(commentText(comment ? comment->body : std::nullopt, commentTextAttributes(), std::nullopt));
    const double textHeight = fitted(*text, textWidth).height;

    auto date = ui::Label::create();
    date->setFont(cg::Font::systemFont(12));
    date->setNumberOfLines(1);
    date->setText(dateText(comment));
    const double dateHeight = fitted(*date, textWidth).height;

    // Mirrors layoutSubviews: one -1 is for the name's top at 11 instead of 12, the other for the
    // body rising 1 into the name. Heights of 17, 20 and 15 give 17 - 2 + 20 + 3 + 15 + 24 = 77.
    // Short rows are raised to 62, which leaves room for the avatar ending at 51.
    return std::max(62.0, nameHeight - 1 - 1 + textHeight + 3 + dateHeight + 12 + 12);
}

void GXProjectCommentsTableItemCell::setEditing(bool editing, bool animated)
{
    // Taken before the text is replaced, as it is the limit for the height further down.
    const double before = commentLabel()->frame().size.height;
    auto item = commentItem();
    auto body = item && item->comment ? item->comment->body : std::nullopt;
    std::optional<cg::Color> linkColor;
    if (auto delegate = this->delegate(); delegate && delegate->implementsOpenWebURL())
        linkColor = project_viewer::accentColor();
    commentLabel()->setAttributedText(
        commentText(body, editing ? commentEditingTextAttributes() : commentTextAttributes(), linkColor));
    GXTableViewCell::setEditing(editing, animated);
    // A row being edited (its delete button showing) never grows.
    if (editing && before > 0 && commentLabel()->frame().size.height > before) {
        auto frame = commentLabel()->frame();
        frame.size.height = before;
        commentLabel()->setFrame(frame);
    }
}

// Clears what the last comment showed. This matters because itemDidChange returns early for an
// item of another type and would leave the old contents standing.
void GXProjectCommentsTableItemCell::prepareForReuse()
{
    userLabel()->setText("");
    commentLabel()->setAttributedText({});
    timestampLabel()->setText("");
    avatar()->setProfile(nullptr);
    GXTableViewCell::prepareForReuse();
}

// A tap on the name is reported as a tap on the avatar, with the avatar view passed along, so the
// delegate handles both in one way.
void GXProjectCommentsTableItemCell::openProfile()
{
    if (auto delegate = this->delegate(); delegate && delegate->implementsDidTapAvatarView())
        delegate->didTapAvatarView(*avatar());
}

void GXProjectCommentsTableItemCell::didTapAvatarView(GXAvatarView& view)
{
    if (auto delegate = this->delegate(); delegate && delegate->implementsDidTapAvatarView())
        delegate->didTapAvatarView(view);
}

// True leaves the link to the text view's own handling. Once the delegate has opened the address
// the answer is false, so that it is not opened twice.
bool GXProjectCommentsTableItemCell::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange)
{
    auto delegate = this->delegate();
    if (!delegate || !delegate->implementsOpenWebURL())
        return true;
    delegate->openWebURL(url);
    return false;
}

void GXProjectCommentsTableItemCell::textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView& textView,
                                                                      const std::string& url, ui::Rect frame)
{
    if (auto delegate = this->delegate(); delegate && delegate->implementsLongPressedOnLink())
        delegate->textViewLongPressedOnLinkWithURL(textView, url, frame);
}

std::shared_ptr<GXProjectMockCommentsTableItemCell>
GXProjectMockCommentsTableItemCell::create(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<GXProjectMockCommentsTableItemCell>();
    cell->setUpKitCell(style, reuseIdentifier);
    // All four views are made here and not on first use, so layoutSubviews can use them without a
    // test.
    for (auto* view :
         {&cell->mockCommentAvatarView, &cell->mockCommentLine1, &cell->mockCommentLine2, &cell->mockCommentLine3}) {
        *view = ui::View::create();
        (*view)->setBackgroundColor(FolivoColor::folivoContentHighlightedBackgroundColor());
        cell->contentView()->addSubview(*view);
    }
    return cell;
}

void GXProjectMockCommentsTableItemCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    const double margin = isPad() ? padMargin(item()) : kGXProjectCommentsCellHMarginLeft;
    mockCommentAvatarView->setFrame({margin, 8.5, 44, 44});
    const double x = mockCommentAvatarView->frame().maxX() + 10;
    // The margin is kept free on the right as well. With a width of 400 and a margin of 20, x is
    // 20 + 44 + 10 = 74 and 306 is left, so the bars are 61.2, 293.76 and 45.9 wide.
    const double free = contentView()->bounds().size.width - x - margin;
    const double top = mockCommentAvatarView->frame().minY();
    mockCommentLine1->setFrame({x, top, 0.2 * free, 12});
    mockCommentLine2->setFrame({x, mockCommentLine1->frame().maxY() + 5, 0.96 * free, 12});
    // Three bars of 12 with two gaps of 5 take 46 points, so this one ends at 54.5, 2 below the
    // avatar.
    mockCommentLine3->setFrame({x, mockCommentLine2->frame().maxY() + 5, 0.15 * free, 12});
}
