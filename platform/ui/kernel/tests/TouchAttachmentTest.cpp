/*
 * Checks the values a touch carries under keys: one per key, readable only as the type that was
 * stored, separate for each touch and released together with it.
 */
#include "platform/ui/kernel/Touch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const ui::TouchAttachmentKey kSmoothed{"smoothed"};
const ui::TouchAttachmentKey kOwner{"owner"};

TEST(TouchAttachment, EachKeyKeepsOneValueUntilReplacedOrRemoved)
{
    auto touch = ui::Touch::create();
    // Everything goes through a const reference, so setting and removing attachments have to
    // remain const members.
    const ui::Touch& reader = *touch;
    EXPECT_EQ(reader.attachment(kSmoothed), nullptr);

    reader.setAttachment(kSmoothed, ui::Point{1, 2});
    reader.setAttachment(kOwner, std::string("pen"));
    reader.setAttachment(kSmoothed, ui::Point{3, 4});
    ASSERT_NE(reader.attachment<ui::Point>(kSmoothed), nullptr);
    EXPECT_EQ(reader.attachment<ui::Point>(kSmoothed)->x, 3);
    EXPECT_EQ(*reader.attachment<std::string>(kOwner), "pen");
    EXPECT_EQ(reader.attachment<std::string>(kSmoothed), nullptr) << "asked as the wrong type";

    reader.removeAttachment(kSmoothed);
    EXPECT_EQ(reader.attachment(kSmoothed), nullptr);
    EXPECT_NE(reader.attachment(kOwner), nullptr);
    EXPECT_EQ(ui::Touch::create()->attachment(kOwner), nullptr) << "another touch has its own";
}

TEST(TouchAttachment, ValuesGoWithTheTouch)
{
    auto value = std::make_shared<int>(7);
    std::weak_ptr<int> watch = value;
    auto touch = ui::Touch::create();
    // Moved in, so the touch holds the only strong reference and the weak pointer shows exactly
    // when it lets go.
    touch->setAttachment(kOwner, std::move(value));
    touch->setPhase(ui::TouchPhase::Ended);
    EXPECT_FALSE(watch.expired()) << "kept for the whole sequence";
    touch.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
