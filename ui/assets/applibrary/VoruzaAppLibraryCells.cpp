/*
 * Builds the two cells that show an app library item: a tile for the collection view and a row for
 * the table view. Both draw on VoruzaAppLibraryCellParts, which makes the picture, labels and
 * button, fills them and handles a tap. Each create() sets the cell up, calls makeParts and then
 * awakeFromNib, which needs those parts. The setters then fill in the texts,
 * configureDownloadOpenButton dresses the button from the cell's item, and prepareForReuse empties
 * the parts for the next one. The cells differ in layout and in what they do while offline.
 */
#include "ui/assets/applibrary/VoruzaAppLibraryCells.h"

#include "model/assets/VoruzaAppLibraryItem.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/applibrary/VoruzaAppLibraryProtocols.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"

#include <algorithm>
#include <cmath>

namespace voruza::applibrary {

// The row's maker blue is a shade past full blue (256/255); a colour channel ends at 1.
const cg::Color kLinkBlue{75 / 255.0, 145 / 255.0, 1, 1};
const cg::Color kSubtitleGrey{116 / 255.0, 121 / 255.0, 129 / 255.0, 1};
const cg::Color kTitleInk{72 / 255.0, 75 / 255.0, 78 / 255.0, 1};

cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

cg::Font regularFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Regular", size).value_or(cg::Font::systemFont(size));
}

PublisherLine publisherLine(const std::string& artistName)
{
    auto bundle = VoruzaUXAppLibraryImpl::frameworkBundle();
    return publisherLine(bundle ? bundle->localizedString("IDS_APPLIBRARY_BY_ARTIST", "") : std::string(), artistName);
}

PublisherLine publisherLine(const std::string& format, const std::string& artistName)
{
    const auto at = format.find("%@");
    if (at == std::string::npos)
        return {artistName, 0};
    // "by %@" with "Ann" gives "by Ann" and a name start of 3. The start is counted in UTF-16
    // units for the attributed text, while find counts bytes: in a UTF-8 "Från %@" the mark is at
    // byte 6, but the name starts at unit 5.
    return {format.substr(0, at) + artistName + format.substr(at + 2), ns::utf16Length(format.substr(0, at))};
}

} // namespace voruza::applibrary

namespace {

using namespace voruza::applibrary;

const cg::Color kWhite{1, 1, 1, 1};
const cg::Color kGridLine{223 / 255.0, 226 / 255.0, 229 / 255.0, 1};
constexpr double kDisabledTitleAlpha = 0.3;

bool cellsAreOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

std::shared_ptr<ui::Label> makeLabel(ui::View& content, const cg::Font& font, const cg::Color& colour)
{
    auto label = ui::Label::create();
    label->setFont(font);
    label->setTextColor(colour);
    content.addSubview(label);
    return label;
}

} // namespace

// The parts both cells share.

void VoruzaAppLibraryCellParts::makeParts(ui::View& content, const std::shared_ptr<ui::View>& self)
{
    // The cell passes itself as a shared pointer, which does not exist yet inside its constructor,
    // so this runs from create() as a separate step.
    thumbnailImageView = ui::ImageView::create();
    thumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    content.addSubview(thumbnailImageView);
    titleLabel = makeLabel(content, lightFont(15), kTitleInk);
    artistNameLabel = makeLabel(content, lightFont(12), kSubtitleGrey);
    categoryLabel = makeLabel(content, lightFont(12), kSubtitleGrey);
    downloadOpenButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    content.addSubview(downloadOpenButton);
    // A strong pointer here would make a ring, the cell holding the button and the button's action
    // holding the cell, and neither would be freed.
    std::weak_ptr<ui::View> weak = self;
    auto parts = this;
    auto tap = [weak, parts] {
        // The parts live in the view they were made for.
        if (auto view = weak.lock())
            parts->iconTapHandler();
    };
    auto recognizer = ui::TapGestureRecognizer::create();
    recognizer->addTarget(self.get(), "iconTapHandler:", [tap](ui::GestureRecognizer&) { tap(); });
    thumbnailImageView->addGestureRecognizer(recognizer);
    thumbnailImageView->setUserInteractionEnabled(true);
    downloadOpenButton->addTarget(ns::Selector(self.get(), "downloadOpenButtonTouchUpInside", tap),
                                  ui::ControlEventTouchUpInside);
}

void VoruzaAppLibraryCellParts::clearParts()
{
    titleLabel->setText("");
    artistNameLabel->setText("");
    categoryLabel->setText("");
    thumbnailImageView->setImage(cg::Image());
    // showButtonUnlessHost hides the button but does not show it again, so a cell that last held
    // the host application would keep it hidden. The button's title, picture and enabled state
    // stay until the next configureDownloadOpenButton.
    downloadOpenButton->setHidden(false);
}

std::string VoruzaAppLibraryCellParts::title() const
{
    return titleLabel->text();
}

void VoruzaAppLibraryCellParts::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

std::string VoruzaAppLibraryCellParts::category() const
{
    return categoryLabel->text();
}

void VoruzaAppLibraryCellParts::setCategory(const std::string& category)
{
    categoryLabel->setText(category);
}

std::string VoruzaAppLibraryCellParts::artistName() const
{
    return artistNameLabel->text();
}

cg::Image VoruzaAppLibraryCellParts::thumbnail() const
{
    return thumbnailImageView->image();
}

void VoruzaAppLibraryCellParts::setThumbnail(const cg::Image& image)
{
    thumbnailImageView->setImage(image);
}

std::string VoruzaAppLibraryCellParts::downloadOpenButtonTitle() const
{
    return downloadOpenButton->titleForState(ui::ControlStateNormal).value_or("");
}

void VoruzaAppLibraryCellParts::setDownloadOpenButtonTitle(const std::string& title)
{
    downloadOpenButton->setTitle(title, ui::ControlStateNormal);
}

bool VoruzaAppLibraryCellParts::showButtonUnlessHost()
{
    auto item = appLibItem();
    auto main = ns::Bundle::mainBundle();
    // The item for the running application gets no button. An empty identifier is ruled out first,
    // or an item without one would match a main bundle without one.
    if (item && main && !item->bundleIdentifier.empty() && item->bundleIdentifier == main->bundleIdentifier()) {
        downloadOpenButton->setHidden(true);
        return false;
    }
    return true;
}

bool VoruzaAppLibraryCellParts::applyButtonLook()
{
    // A cell without an item is dressed as "learn more". The title decides the look: any title
    // other than learnMoreTitle gets the "open" picture and white text. The result tells the
    // caller which of the two it was.
    auto item = appLibItem();
    const std::string title = item ? item->downloadOpenButtonTitleLabel() : VoruzaAppLibraryItem::learnMoreTitle();
    setDownloadOpenButtonTitle(title);
    const bool learnMore = title == VoruzaAppLibraryItem::learnMoreTitle();
    downloadOpenButton->setBackgroundImage(
        VoruzaUXAppLibraryImpl::imageNamed(learnMore ? "learn-more" : "open").value_or(cg::Image()),
        ui::ControlStateNormal);
    downloadOpenButton->setTitleColor(learnMore ? kLinkBlue : kWhite, ui::ControlStateNormal);
    return learnMore;
}

// Opening the application comes before the store page. Once openURL has been called the tap is
// over, even if nothing opened; the delegate is asked when there is no application object or the
// item cannot be opened, and without a delegate nothing happens.
void VoruzaAppLibraryCellParts::iconTapHandler()
{
    auto item = appLibItem();
    if (!item)
        return;
    auto application = ui::Application::sharedApplicationIfMade();
    if (application && item->canOpenApplication()) {
        (void)application->openURL(item->openURLString()); // the platform switches to the application, or not
        return;
    }
    if (auto delegate = actionDelegate())
        delegate->presentStoreKitProductDetailsForAppId(item->appId, title());
}

// The tile.

std::shared_ptr<VoruzaAppLibraryCollectionViewCell> VoruzaAppLibraryCollectionViewCell::create()
{
    auto cell = make<VoruzaAppLibraryCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, kWidth, kHeight});
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->makeParts(*cell->contentView(), cell);
    // Made before the cell is handed out, because layoutSubviews and prepareForReuse use the line
    // without a null check.
    cell->verticalLineView = ui::View::create();
    cell->verticalLineView->setBackgroundColor(kGridLine);
    cell->contentView()->addSubview(cell->verticalLineView);
    cell->awakeFromNib();
    return cell;
}

void VoruzaAppLibraryCollectionViewCell::awakeFromNib()
{
    titleLabel->setFont(lightFont(15));
    titleLabel->setTextColor(kTitleInk);
    categoryLabel->setFont(lightFont(12));
    categoryLabel->setTextColor(kSubtitleGrey);
    artistNameLabel->setFont(lightFont(12));
    artistNameLabel->setTextColor(kSubtitleGrey);
    artistNameLabel->setUserInteractionEnabled(true);
    downloadOpenButton->titleLabel()->setFont(regularFont(11));
    thumbnailImageView->layer()->setCornerRadius(21);
    thumbnailImageView->setClipsToBounds(true);
    for (const auto& label : {titleLabel, artistNameLabel, categoryLabel})
        label->setTextAlignment(cg::TextAlignment::Center);
    titleLabel->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
}

void VoruzaAppLibraryCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    const double side = VoruzaAppLibraryItem::kPadIconSide;
    thumbnailImageView->setFrame({std::round((bounds.width() - side) / 2), 14, side, side});
    // The three lines touch without overlap, 112 to 131, 131 to 146 and 146 to 161, with the
    // button from 168 to 192; a taller line means moving those below it.
    titleLabel->setFrame({6, 112, bounds.width() - 12, 19});
    artistNameLabel->setFrame({6, 131, bounds.width() - 12, 15});
    categoryLabel->setFrame({6, 146, bounds.width() - 12, 15});
    // Measured from the title anew at each layout, so the 20 points of padding do not add up. A
    // fitted width of 45 becomes 65 and then the minimum of 80; in a tile 180 wide the button
    // starts at 50.
    downloadOpenButton->sizeToFit();
    ui::Rect button = downloadOpenButton->frame();
    button.size.width = std::max(button.width() + 20, 80.0);
    button.size.height = 24;
    button.origin = {std::round((bounds.width() - button.width()) / 2), 168};
    downloadOpenButton->setFrame(button);
    // One device pixel: at a scale of 2 this is 0.5 points, placed just inside the right edge.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    verticalLineView->setFrame({bounds.width() - pixel, 0, pixel, bounds.height()});
}

void VoruzaAppLibraryCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    clearParts();
    setShouldIgnoreGridLine(false);
}

bool VoruzaAppLibraryCollectionViewCell::shouldIgnoreGridLine() const
{
    return verticalLineView->isHidden();
}

void VoruzaAppLibraryCollectionViewCell::setShouldIgnoreGridLine(bool ignore)
{
    verticalLineView->setHidden(ignore);
}

void VoruzaAppLibraryCollectionViewCell::setArtistName(const std::string& name)
{
    const auto line = publisherLine(name);
    cg::TextAttributes base;
    base.font = artistNameLabel->font();
    base.foregroundColor = artistNameLabel->textColor();
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    centred.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    base.paragraphStyle = centred;
    cg::MutableAttributedString text(line.text, base);
    cg::TextAttributes blue;
    blue.foregroundColor = kLinkBlue;
    // Paints from the name to the end of the line, so text the format puts after the name turns
    // blue too. For "by Ann" that is start 3 and length 3; the "by " before it keeps the label's
    // colour.
    text.addAttributes(blue, {line.nameStart, text.length() - line.nameStart});
    artistNameLabel->setAttributedText(text);
}

void VoruzaAppLibraryCollectionViewCell::configureDownloadOpenButton()
{
    if (!showButtonUnlessHost())
        return;
    const bool learnMore = applyButtonLook();
    // Open always works; the store page needs the network.
    const bool enabled = !learnMore || cellsAreOnline();
    downloadOpenButton->setEnabled(enabled);
    // Offline, a "learn more" button is disabled with its title at 0.3; setting 1 in the other
    // case undoes that on a reused tile.
    downloadOpenButton->titleLabel()->setAlpha(enabled ? 1 : kDisabledTitleAlpha);
    // The new title can change the fitted width that layoutSubviews gives the button.
    setNeedsLayout();
}

// The row.

std::shared_ptr<VoruzaAppLibraryTableViewCell> VoruzaAppLibraryTableViewCell::create()
{
    auto cell = make<VoruzaAppLibraryTableViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->setFrame({0, 0, 320, kHeight});
    cell->makeParts(*cell->contentView(), cell);
    cell->awakeFromNib();
    return cell;
}

void VoruzaAppLibraryTableViewCell::awakeFromNib()
{
    thumbnailImageView->layer()->setCornerRadius(15);
    thumbnailImageView->setClipsToBounds(true);
    titleLabel->setFont(lightFont(15));
    titleLabel->setTextColor(kTitleInk);
    titleLabel->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
    categoryLabel->setFont(lightFont(13));
    categoryLabel->setTextColor(kSubtitleGrey);
    artistNameLabel->setFont(lightFont(13));
    // setArtistName reads this blue back as the base colour and greys what stands before the name;
    // the tile does the reverse.
    artistNameLabel->setTextColor(kLinkBlue);
    artistNameLabel->setUserInteractionEnabled(true);
    auto recognizer = ui::TapGestureRecognizer::create();
    recognizer->setCancelsTouchesInView(true);
    recognizer->addTarget(this, "developerLabelTapHandler:", [](ui::GestureRecognizer&) {});
    artistNameLabel->addGestureRecognizer(recognizer);
    downloadOpenButton->titleLabel()->setFont(regularFont(11));
}

void VoruzaAppLibraryTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double side = VoruzaAppLibraryItem::kPhoneIconSide;
    thumbnailImageView->setFrame({15, std::round((bounds.height() - side) / 2), side, side});
    const double textLeft = 15 + side + 12;
    const double buttonWidth = 84;
    // The text ends 104 points short of the right edge and the button begins 96 short, a gap of 8.
    // With a width of 320 and, say, an icon side of 60, the text runs from 87 to 216 and the
    // button starts at 224. A very narrow row gets a text width of 0, not a negative one.
    const double textWidth = std::max(0.0, bounds.width() - textLeft - buttonWidth - 20);
    titleLabel->setFrame({textLeft, 16, textWidth, 20});
    categoryLabel->setFrame({textLeft, 37, textWidth, 17});
    artistNameLabel->setFrame({textLeft, 55, textWidth, 17});
    downloadOpenButton->setFrame(
        {bounds.width() - buttonWidth - 12, std::round((bounds.height() - 26) / 2), buttonWidth, 26});
}

void VoruzaAppLibraryTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    clearParts();
}

void VoruzaAppLibraryTableViewCell::setArtistName(const std::string& name)
{
    const auto line = publisherLine(name);
    cg::TextAttributes base;
    base.font = artistNameLabel->font();
    base.foregroundColor = artistNameLabel->textColor();
    cg::ParagraphStyle left;
    left.alignment = cg::TextAlignment::Left;
    left.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    base.paragraphStyle = left;
    artistNameLabel->setAttributedText(cg::AttributedString(line.text, base));
    // With "by Ann" the range starts at 0 and is 3 long, so "by " turns grey and the name stays
    // blue. A format that opens with the name gives an empty range and changes nothing.
    setArtistNameTextColor(kSubtitleGrey, {0, line.nameStart});
}

void VoruzaAppLibraryTableViewCell::setArtistNameTextColor(const cg::Color& color, cg::TextRange range)
{
    const auto& current = artistNameLabel->attributedText();
    if (!current || range.length == 0)
        return;
    cg::MutableAttributedString text(*current);
    cg::TextAttributes coloured;
    coloured.foregroundColor = color;
    text.addAttributes(coloured, range);
    artistNameLabel->setAttributedText(text);
}

void VoruzaAppLibraryTableViewCell::iconTapHandler()
{
    // Offline, the row's handler does nothing, even for an application that could be opened; this
    // matches the button, which configureDownloadOpenButton disables offline.
    if (!cellsAreOnline())
        return;
    VoruzaAppLibraryCellParts::iconTapHandler();
}

void VoruzaAppLibraryTableViewCell::configureDownloadOpenButton()
{
    // Set before the host check, so it applies to a hidden button as well. The network alone
    // decides here, whatever the title, while the tile keeps "open" enabled offline. The button's
    // width is fixed at 84, so a new title needs no layout pass.
    downloadOpenButton->setEnabled(cellsAreOnline());
    if (!showButtonUnlessHost())
        return;
    (void)applyButtonLook(); // the row dims nothing itself: a disabled button shows as the platform draws it
}
