/*
 * Exercises PageEditState on a small in-memory page: how edits become undo steps, how undo and
 * redo move through them, and when a new edit may start. RecordingDelegate is handed to the edit
 * state and writes down the order of its callbacks, while its predicate decides which history
 * positions count as valid. Each braced block builds its own Page, so no history carries over from
 * one block to the next.
 */
#include "app/drawing/state/PageEditState.h"

#include "app/drawing/tests/PageFixtures.h"
#include "engine/artwork/Partition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using drawing_testing::Page;
using drawing_testing::penLine;

// Logs every call; valid positions are the drawing layer's child counts the predicate accepts.
struct RecordingDelegate : PageEditStateDelegate {
    explicit RecordingDelegate(Page& page) : page(page) {}
    void beginUndoGroup(int layer) override { log.push_back("begin " + std::to_string(layer)); }
    void endUndoGroup(int layer) override { log.push_back("end " + std::to_string(layer)); }
    void abortUndoGroup(int layer) override { log.push_back("abort " + std::to_string(layer)); }
    void beginHistoryRollback() override { log.push_back("beginRollback"); }
    void endHistoryRollback() override { log.push_back("endRollback"); }
    void beginHistoryRollforward() override { log.push_back("beginRollforward"); }
    void endHistoryRollforward() override { log.push_back("endRollforward"); }
    std::int64_t historyRollbackCount(std::int64_t n) override { return n; }
    std::int64_t historyRollforwardCount(std::int64_t n) override { return n; }
    // An unset predicate accepts every position, so blocks that don't depend on validity can leave
    // it empty.
    bool validHistoryPosition() override { return !valid || valid(page.layer(1).numChildren()); }

    Page& page;
    std::function<bool(std::size_t)> valid;
    std::vector<std::string> log;
};

int journalBack(Page& page, int layer)
{
    // Reads the journal of one layer directly, because undoCountDrawingLayers() doesn't reflect
    // layer 2. The cast is unchecked and relies on the layer's collective being a Partition.
    return static_cast<artwork::Partition*>(page.layer(layer).collective())->journal().numBack(true);
}

TEST(PageEditStateTest, EditsAndHistory)
{
    {
        SCOPED_TRACE("beginEditing during an edit does nothing");
        Page page;
        auto delegate = std::make_shared<RecordingDelegate>(page);
        page.editState->setDelegate(delegate);
        EXPECT_EQ(page.editState->beginEditing(&page.layer(1), true), nullptr);
        // The ignored call also returns nullptr, so its return value can't reveal that nothing
        // happened; editingLayer() and the log do. One endEditing() then closes the edit of layer
        // 1.
        EXPECT_EQ(page.editState->beginEditing(&page.layer(2), true), nullptr);
        EXPECT_EQ(page.editState->editingLayer(), &page.layer(1));
        EXPECT_FALSE(page.editState->editingIsAllowed()) << "an edit is running";
        EXPECT_EQ(page.editState->endEditing(), nullptr);
        EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin 1", "end 1"}));
        EXPECT_EQ(page.editState->editingLayer(), nullptr);
    }
    {
        SCOPED_TRACE("undo off clears only that layer's history");
        Page page;
        page.draw(penLine(0, 0, 10, 10));
        page.draw(penLine(0, 0, 20, 10));
        page.draw(penLine(0, 0, 30, 10), 2);
        // Three strokes were drawn, two on layer 1 and one on layer 2, yet the count is 2: the
        // stroke on layer 2 adds nothing to it.
        EXPECT_EQ(page.editState->undoCountDrawingLayers(), 2);
        EXPECT_EQ(page.editState->beginEditing(&page.layer(2), false), nullptr);
        EXPECT_EQ(page.editState->endEditing(), nullptr);
        // The count stays 2 whether or not layer 2 was cleared, so its journal has to be asked.
        EXPECT_EQ(journalBack(page, 2), 0);
        EXPECT_EQ(page.editState->undoCountDrawingLayers(), 2);
        EXPECT_EQ(page.editState->beginEditing(&page.layer(1), false), nullptr);
        EXPECT_EQ(page.editState->endEditing(), nullptr);
        EXPECT_EQ(page.editState->undoCountDrawingLayers(), 0);
    }
    {
        SCOPED_TRACE("an empty edit leaves no step");
        Page page;
        page.draw(penLine(0, 0, 10, 10));
        EXPECT_EQ(page.editState->beginEditing(&page.layer(1), true), nullptr);
        EXPECT_EQ(page.editState->endEditing(), nullptr);
        // Both counts stay at the 1 left by the stroke, so the begin and end pair added nothing.
        EXPECT_EQ(page.editState->undoCountDrawingLayers(), 1);
        EXPECT_EQ(journalBack(page, 1), 1);
    }
    {
        SCOPED_TRACE("undo of 0 still brackets the rollback and refreshes the counts");
        Page page;
        page.draw(penLine(0, 0, 10, 10));
        auto delegate = std::make_shared<RecordingDelegate>(page);
        page.editState->setDelegate(delegate);
        int counts = 0;
        // The address of counts is the key for removing the observer. The callback writes to that
        // local, which is destroyed before page, so the observer is removed at the end of the
        // block.
        page.editState->addObserver(&counts, "undoCountDrawingLayers",
                                    [&](const std::string&, ns::Object&) { ++counts; });
        EXPECT_EQ(page.editState->undoChangesDrawingLayers(0), nullptr);
        EXPECT_EQ(delegate->log, (std::vector<std::string>{"beginRollback", "endRollback"}));
        EXPECT_EQ(counts, 1);
        EXPECT_EQ(page.layer(1).numChildren(), 1u);
        page.editState->removeObserver(&counts);
    }
    {
        SCOPED_TRACE("invalid intermediate positions are rolled past");
        Page page;
        for (int i = 0; i < 4; ++i)
            page.draw(penLine(0, 0, 10.0f * i, 10));
        auto delegate = std::make_shared<RecordingDelegate>(page);
        delegate->valid = [](std::size_t n) { return n == 0 || n == 2 || n == 4; };
        page.editState->setDelegate(delegate);
        // Starting at 4, one undo passes 3, which the predicate rejects, and stops at 2; the next
        // passes 1 and stops at 0. The argument thus counts valid positions, not strokes.
        EXPECT_EQ(page.editState->undoChangesDrawingLayers(1), nullptr);
        EXPECT_EQ(page.layer(1).numChildren(), 2u);
        EXPECT_EQ(page.editState->undoChangesDrawingLayers(1), nullptr);
        EXPECT_EQ(page.layer(1).numChildren(), 0u);
        EXPECT_EQ(page.editState->undoChangesDrawingLayers(1), nullptr);
        EXPECT_EQ(page.layer(1).numChildren(), 0u) << "nothing left to undo";
        // Two redo steps cover all four strokes: from 0 over 1 to 2, then over 3 to 4.
        EXPECT_EQ(page.editState->redoChangesDrawingLayers(2), nullptr);
        EXPECT_EQ(page.layer(1).numChildren(), 4u);
        EXPECT_EQ(page.editState->redoCountDrawingLayers(), 0);
        EXPECT_EQ(delegate->log.back(), "endRollforward");
    }
    {
        SCOPED_TRACE("editing is allowed only on a loaded page without tasks");
        Page page;
        EXPECT_TRUE(page.editState->editingIsAllowed());
        page.contents->setStatus(PageContents::Status::Loading);
        EXPECT_FALSE(page.editState->editingIsAllowed());
        page.contents->setStatus(PageContents::Status::Loaded);
        // The status is back to Loaded first, so the task alone accounts for the refusal.
        page.contents->setTaskCount(1);
        EXPECT_FALSE(page.editState->editingIsAllowed());
    }
}

TEST(PageEditStateTest, StrokeWidthAndLayers)
{
    Page page;
    double width = -1;
    EXPECT_FALSE(page.editState->getStrokeWidth(&width));
    EXPECT_EQ(width, -1);
    // A width of 7 differs from penLine's default of 12, so the value read back must come from
    // this stroke.
    page.draw(penLine(0, 0, 10, 10, 7));
    EXPECT_TRUE(page.editState->getStrokeWidth(&width));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(page.editState->backgroundImageLayer(), &page.layer(0));
    EXPECT_EQ(page.editState->foregroundImageLayer(), &page.layer(2));
    EXPECT_EQ(page.editState->layerAt(3), nullptr);
    page.editState->endAnimating(true); // no animator: nothing
    page.editState->beginAnimating(2);
    EXPECT_TRUE(page.editState->animator().animating());
    page.editState->endAnimating(false);
    EXPECT_FALSE(page.editState->animator().animating());
}

} // namespace
