// The instruction cards: which face shows, where each face's parts sit, and the older login card.
#include "ClipboardUiFixture.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewLoginCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cmath>
#include <string>
#include <vector>

using namespace clipui_testing;
using Card = VoruzaDeviceClipboardCollectionViewMessageCell;

namespace {

// Keeps the calls in order and the address of the card that sent one, so a test can check that the
// card passed itself. registerPen carries no card to check.
struct ClipcardButtons : VoruzaDeviceClipboardCollectionViewMessageCellDelegate {
    std::vector<std::string> calls;
    const Card* card = nullptr;
    void registerPen() override { calls.push_back("registerPen"); }
    void saveAsFavorite(Card& c) override
    {
        calls.push_back("saveAsFavorite");
        card = &c;
    }
};

// Size and type are set before the layout pass, so the face is placed for its final size. The
// default origin is 256 from the left, which would show up in any frame taken in the parent's
// coordinates.
std::shared_ptr<Card> clipcardFull(std::int64_t type, ui::Rect frame = {256, 0, 512, 468})
{
    auto card = Card::initWithFrame(frame);
    card->setCellSize(frame.size);
    card->setMessageType(type);
    card->layoutIfNeeded();
    return card;
}

} // namespace

TEST_F(ClipboardUiTest, CardShowsTheFaceOfItsTypeOnly)
{
    auto card = clipcardFull(1);
    // Kept in the order of the types, so face i belongs to type i + 1.
    const std::vector<std::shared_ptr<ui::View>> faces{card->viewRegisterPen(), card->viewCopyWithPen(),
                                                       card->viewSaveAsFavorite(), card->viewNoFavorites()};
    // The values 0, 5 and -1 match no face and must hide all four, and the closing 3 shows that a
    // card recovers from an unknown type.
    for (std::int64_t type : {1, 2, 3, 4, 0, 5, -1, 3}) {
        SCOPED_TRACE(type);
        card->setMessageType(type);
        for (std::size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(faces[i]->isHidden(), std::int64_t(i + 1) != type);
    }
    EXPECT_EQ(card->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    // A reused card shows no face until its type is set again.
    card->prepareForReuse();
    for (const auto& face : faces)
        EXPECT_TRUE(face->isHidden());
    // A card made without a size follows the size the collection view gives it later.
    auto later = Card::create();
    // No layout pass is asked for here, so setting the frame has to be enough to resize the faces.
    later->setFrame({0, 0, 512, 468});
    EXPECT_EQ(later->viewSaveAsFavorite()->frame(), (ui::Rect{0, 0, 512, 468}));
}

TEST_F(ClipboardUiTest, LinkPenFaceRunsItsDottedArrowFromTheCloud)
{
    device_testing::RecordingDeviceHub hub;
    // The accent is set before the card is made, as the button's tint is compared with it below.
    hub.accent = {0.1, 0.5, 0.2, 1};
    auto card = clipcardFull(1);
    const ui::View& cloud = *card->registerPenConnectCloud();
    EXPECT_EQ(cloud.center(), (ui::Point{138, 204}));
    EXPECT_EQ(card->registerPenConnectPen()->center(), (ui::Point{358, 204}));
    ASSERT_EQ(card->registerPenArrow().size(), 5u);
    // The dots start 26 past the cloud's right edge and follow its real width, rounded down. A
    // cloud 100 wide would put them at 138 + 50 + 26 = 214, then 230, 246, 262 and 278.
    const double first = 138 + std::floor(cloud.frame().width() / 2) + 26;
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(card->registerPenArrow()[i]->center(), (ui::Point{first + 16 * double(i), 204})) << i;
    EXPECT_NE(card->registerPenArrow()[4]->image().data(), card->registerPenArrow()[0]->image().data())
        << "the last is the arrow head";
    EXPECT_EQ(card->registerPenConnectMessage()->frame(), (ui::Rect{20, 24, 472, 96}));
    EXPECT_EQ(card->registerPenLoginButton()->frame(), (ui::Rect{20, 358, 472, 38}));
    EXPECT_EQ(card->registerPenLoginButton()->tintColor(), hub.accent);
    EXPECT_NE(card->registerPenConnectMessage()->text().find("Pen"), std::string::npos)
        << "the generic pen name without a pen: " << card->registerPenConnectMessage()->text();
    // A full-size card keeps its thumbnail hidden; only thumbnail mode shows it.
    EXPECT_TRUE(card->registerPenThumbnail()->isHidden());

    auto buttons = std::make_shared<ClipcardButtons>();
    card->setMessageDelegate(buttons);
    card->registerPenLoginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(buttons->calls, (std::vector<std::string>{"registerPen"}));
}

TEST_F(ClipboardUiTest, SaveAsFavouriteTargetLiesOverTheLargeBadge)
{
    auto card = clipcardFull(3);
    card->displayFavoriteBadge(ClipboardCellSize::Large);
    card->layoutIfNeeded();
    const ui::Rect target = card->saveAsFavoriteButton()->frame();
    // The touch target and the badge are separate buttons and must share one frame: 512 - 60 = 452
    // and 468 - 60 = 408. Moving one without the other would leave touches beside the badge.
    EXPECT_EQ(target, card->largeFavoriteButton()->frame());
    EXPECT_EQ(target, (ui::Rect{452, 408, 46, 46}));
    const ui::Rect arrow = card->saveAsFavoriteArrow()->frame();
    // The row is built from right to left. The arrow ends at 450 and is centred on the target at
    // 408 + 23 = 431, and the text ends 2 left of the arrow with its top at 421.
    EXPECT_EQ(arrow.maxX(), target.minX() - 2);
    EXPECT_EQ(arrow.minY() + arrow.height() / 2, target.minY() + target.height() / 2);
    const ui::Rect text = card->saveAsFavoriteTryItOutMessage()->frame();
    EXPECT_EQ(text.maxX(), arrow.minX() - 2);
    EXPECT_EQ(text.minY(), arrow.minY() + arrow.height() / 2 - 10);
    EXPECT_EQ(card->saveAsFavoriteImage()->center(), (ui::Point{256, 234}));

    auto buttons = std::make_shared<ClipcardButtons>();
    card->setMessageDelegate(buttons);
    card->saveAsFavoriteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(buttons->calls, (std::vector<std::string>{"saveAsFavorite"}));
    // This callback hands over the card itself, so the pointer has to be the very card that was
    // touched.
    EXPECT_EQ(buttons->card, card.get());
}

TEST_F(ClipboardUiTest, ThumbnailModeShowsOnlyTheThumbnail)
{
    struct Case {
        std::int64_t type;
        // Lambdas without captures turn into plain function pointers, which lets the table name a
        // different getter for each type.
        std::shared_ptr<ui::ImageView> (*thumbnail)(const Card&);
    };
    const Case cases[] = {
        {1, [](const Card& c) { return c.registerPenThumbnail(); }},
        {2, [](const Card& c) { return c.viewCopyThumbnail(); }},
        {3, [](const Card& c) { return c.saveAsThumbnail(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto card = clipcardFull(c.type, {10, 10, 158, 118});
        EXPECT_TRUE(card->isInThumbnailMode());
        const auto thumbnail = c.thumbnail(*card);
        EXPECT_FALSE(thumbnail->isHidden());
        EXPECT_EQ(thumbnail->frame(), (ui::Rect{0, 0, 158, 118}));
        // Everything else in the same face has to be hidden, or full-size parts would show around
        // the thumbnail in a cell of 158 by 118.
        for (const auto& view : thumbnail->superview()->subviews())
            if (view != thumbnail) {
                EXPECT_TRUE(view->isHidden());
            }
    }
}

TEST_F(ClipboardUiTest, NoFavouritesFaceSitsAtTheBrowsersMiddle)
{
    // The card's frame in the cover flow and in the waterfall: centred 234 below the top in both.
    for (ui::Rect frame : {ui::Rect{256, 0, 512, 468}, ui::Rect{10, 10, 492, 448}}) {
        SCOPED_TRACE(frame.width());
        // The heights checked below are the same for a card 468 high and one 448 high, so this
        // face must not follow the card's height. Only the horizontal positions follow its width.
        auto card = clipcardFull(4, frame);
        const ui::Rect one = card->noFavoritesMessageLineOne()->frame();
        EXPECT_EQ(one, (ui::Rect{20, 186, frame.width() - 40, 32}));
        const ui::Rect two = card->noFavoritesMessageLineTwo()->frame();
        const ui::Rect scissors = card->noFavoritesScissors()->frame();
        EXPECT_EQ(two.minY(), 118);
        EXPECT_EQ(two.maxY(), 336);
        EXPECT_EQ(scissors.minY(), 216);
        EXPECT_EQ(scissors.minX(), std::floor(two.maxX() + 2));
        // Text and scissors are centred as one pair, without counting the gap of 2. Widths of 300
        // and 40 in a card of 512 would start the text at 86 and the scissors at 388.
        EXPECT_EQ(two.minX(), std::floor((frame.width() - (two.width() + scissors.width())) / 2));
        EXPECT_FALSE(card->noFavoritesScissors()->isHidden());
    }
}

TEST_F(ClipboardUiTest, LoginCardNarrowerThanACardShowsOnlyItsButton)
{
    device_testing::RecordingDeviceHub hub;
    hub.accent = {0.8, 0.1, 0.3, 1};
    auto narrow = VoruzaDeviceClipboardCollectionViewLoginCell::initWithFrame({10, 10, 158, 118});
    narrow->layoutIfNeeded();
    EXPECT_EQ(narrow->loginButton()->frame(), (ui::Rect{0, 10 + 59 - 30, 158, 38}));
    EXPECT_TRUE(narrow->connectMessage()->isHidden() && narrow->connectCloud()->isHidden() &&
                narrow->connectPen()->isHidden());
    for (const auto& dot : narrow->arrow())
        EXPECT_TRUE(dot->isHidden());
    // This card uses the accent as the title colour, where the newer one sets it as the button's
    // tint.
    EXPECT_EQ(narrow->loginButton()->titleColorForState(ui::ControlStateNormal), hub.accent);

    auto wide = VoruzaDeviceClipboardCollectionViewLoginCell::initWithFrame({0, 0, 512, 468});
    wide->layoutIfNeeded();
    EXPECT_FALSE(wide->connectMessage()->isHidden());
    // The message is centred, with 53 left on either side of its 406.
    EXPECT_EQ(wide->connectMessage()->frame(), (ui::Rect{53, 10, 406, 96}));
    EXPECT_EQ(wide->connectCloud()->center(), (ui::Point{132, 204}));
    EXPECT_EQ(wide->connectPen()->center(), (ui::Point{352, 204}));
    EXPECT_EQ(wide->arrow()[1]->center().x - wide->arrow()[0]->center().x, 16);
    // The button runs the full width here, while the newer card insets it by 20 at the same height
    // of 358.
    EXPECT_EQ(wide->loginButton()->frame(), (ui::Rect{0, 358, 512, 38}));
}
