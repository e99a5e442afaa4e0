/*
 * Runs TiledLayerStates against real temporary folders and the real write queue, checking both the
 * pixels read back and the files left on disk. A test adds a state, writes an image into it and
 * waits for the queue before it looks at the result, because an asynchronous write leaves the
 * saving to that queue. Later states hold only the tiles that differ from earlier ones, so many
 * cases read a state whose pixels are spread over several folders. Dropping a state yields a
 * future record, and the states change when the test applies that record. The failure cases put a
 * plain file where a folder should go, and the last case mixes a worker's writes with drops and
 * reads on the main thread.
 */
#include "engine/view/TiledLayerStates.h"

#include "engine/base/jobs/Job.h"
#include "engine/base/tests/TestSupport.h"
#include "engine/view/tests/StateImages.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tiled_layer_states_test {

namespace {

using base::ImageDataProvider;
using base::testing::TemporaryDirectory;
using view::LayerStates;
using view::impl::TiledLayerStates;
using view::impl::TiledStateStoreImage;
using view::testing::patternImage;
using view::testing::withCell;

// Writer, reader and tilesIn must agree on this name; a tiled image lies in the state's folder
// under it with ".zimg" added.
const std::string kName = "color.tiff";

class ImageWriter : public TiledLayerStates::Writer {
public:
    explicit ImageWriter(std::shared_ptr<ImageDataProvider> image) : image_(std::move(image)) {}
    void operator()(base::KeyValueStore& store) override { store.put(kName, image_); }

private:
    std::shared_ptr<ImageDataProvider> image_;
};

// Fails before it has put anything into the store.
class ThrowingWriter : public TiledLayerStates::Writer {
public:
    void operator()(base::KeyValueStore&) override { throw std::runtime_error("surface lost"); }
};

class ImageReader : public TiledLayerStates::Reader {
public:
    void operator()(const base::KeyValueStore& store) const override { image = store.get(kName); }
    // Mutable because the reader's call operator is const, yet has to hand the image back.
    mutable std::shared_ptr<ImageDataProvider> image;
};

// The cast selects the queue's volatile members, which this file calls without holding the queue;
// push and suspend are instead called between acquire and release.
void waitForWrites()
{
    static_cast<volatile base::AsynchronousJobQueue&>(view::impl::write_queue()).wait_empty();
}

// Records the error lines of the failure cases, which the write and drop workers log.
struct RecordedLog {
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    mutable std::mutex mutex;
    std::string lines;
    // Declared last, so the capture starts after the mutex and the text exist and ends before they
    // are destroyed; its callback uses both.
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view line) {
                               std::lock_guard<std::mutex> lock(mutex);
                               lines.append(line).append("\n");
                           },
                           ns::LogLevel::Error};
};

class TiledLayerStatesTest : public ::testing::Test {
protected:
    std::string folder(std::uint64_t index) const { return dir.file(std::to_string(index)); }

    // A state has to be added before it is written or read: an unknown index makes the store
    // throw. Each index gets a folder of its own, which tilesIn later opens by the same path.
    LayerStates::StatePtr addState(std::uint64_t index, bool sparse = true)
    {
        return states.put(index, base::FileSystemKeyValueStore::createTemporary(folder(index)), false, sparse);
    }

    void write(std::uint64_t index, const std::shared_ptr<ImageDataProvider>& image, bool asynchronous = true)
    {
        // The writer is a local even for an asynchronous write. That works because it is run
        // inside the call, as ThrowingWriterLeavesTheStateWritable shows by catching its exception
        // there; only the saving is left to the queue.
        ImageWriter writer(image);
        store.write(index, writer, asynchronous);
    }

    std::shared_ptr<ImageDataProvider> read(std::uint64_t index)
    {
        ImageReader reader;
        store.read(index, reader);
        return reader.image;
    }

    // The tiles in a state's archive, as python's zipfile lists them.
    int tilesIn(std::uint64_t index)
    {
        // The entries "index" and "mimetype" belong to the archive format and are not counted, so
        // an archive that stores no changes gives 0.
        std::string path = folder(index) + "/" + kName + ".zimg";
        int status = -1;
        std::string out = base::testing::run(
            "python3 -c \"import sys,zipfile; print(sum(1 for n in zipfile.ZipFile(sys.argv[1]).namelist() if n not in "
            "('index', 'mimetype')))\" '" +
                path + "'",
            &status);
        // Checked before the conversion, so that a failed command reports its output even though
        // stoi then throws on it.
        EXPECT_EQ(status, 0) << out;
        return std::stoi(out);
    }

    // Members are destroyed in reverse order, so the directory outlives the states and the store
    // that use it. The store is built from states and has to follow it.
    TemporaryDirectory dir;
    LayerStates states;
    TiledLayerStates store{states};
};

TEST_F(TiledLayerStatesTest, SparseStatesKeepOnlyChangedTiles)
{
    // One pixel more than a 128-pixel cell makes two cells each way, so the first state stores 2 x
    // 2 = 4 tiles. State 1 has the same pixels and stores none, which means its read must take all
    // four from state 0.
    auto image = patternImage(129, 129, 1);
    addState(0);
    addState(1);
    write(0, image);
    write(1, image);
    waitForWrites();
    ASSERT_TRUE(states.get(0)->defined());
    ASSERT_TRUE(states.get(1)->defined());
    EXPECT_EQ(tilesIn(0), 4);
    EXPECT_EQ(tilesIn(1), 0);
    EXPECT_TRUE(base::equal(read(1), image));

    // One changed cell is the one tile the next state keeps.
    auto changed = withCell(image, 1, 0, 9);
    addState(2);
    write(2, changed);
    waitForWrites();
    EXPECT_EQ(tilesIn(2), 1);
    // One tile comes from state 2 and three from state 0. Reading state 1 again shows that the
    // later write did not leak back into it.
    EXPECT_TRUE(base::equal(read(2), changed));
    EXPECT_TRUE(base::equal(read(1), image));
}

TEST_F(TiledLayerStatesTest, DiffsAgainstStoredTilesWhenTheCacheMisses)
{
    // 300 by 200 pixels make three columns and two rows of cells. The cell changed below, column 2
    // and row 1, is cut by both edges to x 256-299 and y 128-199, and must still count as one
    // tile.
    auto image = patternImage(300, 200, 2);
    addState(0);
    addState(1);
    write(0, image);
    waitForWrites();
    // Another layer's write takes the one cache slot.
    LayerStates other;
    TiledLayerStates otherStore(other);
    other.put(0, base::FileSystemKeyValueStore::createTemporary(dir.file("other")), false, true);
    ImageWriter otherWriter(patternImage(300, 200, 5));
    // Has to come between the two writes to this store. Both stores save through the same queue,
    // so one wait covers them.
    otherStore.write(0, otherWriter, true);
    write(1, withCell(image, 2, 1, 3));
    waitForWrites();
    EXPECT_EQ(tilesIn(1), 1);
    EXPECT_TRUE(base::equal(read(1), withCell(image, 2, 1, 3)));
}

TEST_F(TiledLayerStatesTest, SmallImagesAreStoredWholeAndReadByTiffinfo)
{
    // Only one cell wide, though 1000 rows would span eight cells. It is expected as a plain TIFF,
    // and so is state 1, which repeats the same pixels and as a tiled image would have stored
    // nothing.
    auto tall = patternImage(128, 1000, 3);
    addState(0);
    addState(1);
    write(0, tall);
    // Written synchronously to cover that path too; the wait below is for state 0.
    write(1, tall, false);
    waitForWrites();
    for (std::uint64_t index : {0, 1}) {
        std::string path = folder(index) + "/" + kName;
        // An assertion, so that tiffinfo is not run on a missing file.
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".zimg"));
        int status = -1;
        std::string info = base::testing::run("tiffinfo '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("Image Width: 128 Image Length: 1000"), std::string::npos) << info;
    }
    EXPECT_TRUE(base::equal(read(1), tall));
}

TEST_F(TiledLayerStatesTest, ReadsFallBackToEarlierStates)
{
    auto image = patternImage(200, 200, 4);
    addState(0);
    addState(3);
    write(0, image);
    waitForWrites();
    // State 3 holds nothing under the name.
    states.get(3)->setDefined();
    EXPECT_TRUE(base::equal(read(3), image));
    // With no state up to 3 holding the name, the result is null rather than an exception.
    EXPECT_EQ(TiledStateStoreImage::create(states, "other.tiff", 3), nullptr);

    // A defined state is final: writing it again throws and leaves it defined. Below, a state
    // still being defined cannot be read, and index 9 was never added, so it can be neither read
    // nor put to.
    EXPECT_THROW(write(3, image), std::logic_error);
    EXPECT_TRUE(states.get(3)->defined());
    addState(4)->setDefining();
    EXPECT_THROW(read(4), std::logic_error);
    EXPECT_THROW(read(9), std::logic_error);
    EXPECT_THROW(store.put(9, kName, image, false), std::logic_error);
}

TEST_F(TiledLayerStatesTest, DroppingTheMiddleStateKeepsLaterReads)
{
    auto image = patternImage(400, 300, 5);
    std::vector<std::shared_ptr<ImageDataProvider>> written;
    for (std::uint64_t k = 0; k < 5; ++k) {
        // The image has four columns and three rows of cells, and the five steps change five
        // different ones: (0,0), (1,1), (2,2), (3,0) and (0,1). States 3 and 4 therefore still
        // need the tile at (2,2) that state 2 introduced, and a drop that lost it would show in
        // their pixels.
        image = withCell(image, k % 4, k % 3, static_cast<unsigned char>(40 * k));
        written.push_back(image);
        addState(k);
        write(k, image);
    }
    waitForWrites();
    auto drop = store.drop(2, base::FileSystemKeyValueStore::createTemporary(dir.file("m2")));
    drop.wait();
    const LayerStates::Drop& record = drop.data()->data();
    EXPECT_TRUE(record.changes());
    EXPECT_EQ(record.eraseIndex, 2u);
    EXPECT_EQ(record.putIndex, 3u);
    // The record says which index to erase and where to put the merged state; the test's states
    // take that on only here.
    record.apply(states);
    EXPECT_EQ(states.get(2), nullptr);
    for (std::uint64_t k : {0, 1, 3, 4})
        EXPECT_TRUE(base::equal(read(k), written[k])) << k;

    // The newest state has no defined successor: the record only erases it.
    auto last = store.drop(4, base::FileSystemKeyValueStore::createTemporary(dir.file("m4")));
    // Ready without a wait, because there is nothing to merge.
    ASSERT_TRUE(last.ready());
    EXPECT_EQ(last.data()->data().state, nullptr);
    EXPECT_EQ(last.data()->data().eraseIndex, 4u);
    // An index that was never added gives a future with no data.
    EXPECT_FALSE(store.drop(7, nullptr).data());
}

TEST_F(TiledLayerStatesTest, DropMergesIntoTheNextDefinedState)
{
    auto image = patternImage(256, 256, 6);
    addState(0);
    addState(1);
    write(0, image);
    write(1, withCell(image, 0, 0, 1));
    // Never written, so it stays undefined and the drop of state 1 must pass over it to state 3.
    addState(2);
    addState(3);
    // Made from the first image and not from state 1's, so cell (0,0) is back to its original
    // pixels. The merge must keep state 3's version of that cell over the one state 1 brings.
    write(3, withCell(image, 1, 1, 2));
    waitForWrites();
    auto drop = store.drop(1, base::FileSystemKeyValueStore::createTemporary(dir.file("m")));
    drop.wait();
    EXPECT_EQ(drop.data()->data().putIndex, 3u);
    drop.data()->data().apply(states);
    EXPECT_TRUE(base::equal(read(3), withCell(image, 1, 1, 2)));
}

TEST_F(TiledLayerStatesTest, DropWaitsForASuccessorStillBeingWritten)
{
    auto image = patternImage(256, 256, 11);
    auto changed = withCell(image, 1, 1, 6);
    addState(0);
    // Synchronous, so state 0 is defined before the queue is held.
    write(0, image, false);
    // Held on the write queue, state 1 stays defining with a diff against state 0.
    view::impl::write_queue().acquire();
    view::impl::write_queue().suspend(false);
    view::impl::write_queue().release();
    addState(1);
    write(1, changed);
    EXPECT_FALSE(states.get(1)->defined());
    auto drop = store.drop(0, base::FileSystemKeyValueStore::createTemporary(dir.file("m")));
    // Resumed only after the drop has been requested, so that the drop meets a successor still
    // being defined. It must come before the wait, which depends on that write finishing.
    static_cast<volatile base::AsynchronousJobQueue&>(view::impl::write_queue()).resume();
    drop.wait();
    EXPECT_EQ(drop.data()->data().putIndex, 1u) << "merged into the successor, not dropped from under it";
    drop.data()->data().apply(states);
    EXPECT_TRUE(base::equal(read(1), changed));
}

TEST_F(TiledLayerStatesTest, FailedSaveLeavesTheStateUndefined)
{
    RecordedLog log;
    auto first = patternImage(256, 256, 7);
    addState(0);
    write(0, first);
    waitForWrites();
    // CI runs as root, so a file in the folder's place is what keeps the folder from being made.
    base::testing::writeFile(folder(1), "in the way");
    auto blocked = addState(1);
    write(1, withCell(first, 1, 0, 5));
    // The save fails on the queue, so neither the state nor the log can be judged before it is
    // empty.
    waitForWrites();
    EXPECT_TRUE(blocked->undefined());
    EXPECT_NE(log.text().find("Layer state 1 not saved"), std::string::npos) << log.text();
    auto found = states.find_last_defined(1);
    EXPECT_EQ(found.first, 0u);
    // Creating the image for index 1 falls back to state 0, the last defined one, whereas reading
    // state 1 itself throws because that state is undefined.
    EXPECT_TRUE(base::equal(TiledStateStoreImage::create(states, kName, 1), first));
    EXPECT_THROW(read(1), std::logic_error);

    // The same failure in a synchronous write reaches the caller and also leaves the state undefined.
    EXPECT_ANY_THROW(write(1, first, false));
    EXPECT_TRUE(blocked->undefined());
}

TEST_F(TiledLayerStatesTest, ThrowingWriterLeavesTheStateWritable)
{
    auto image = patternImage(200, 200, 8);
    auto state = addState(0);
    ThrowingWriter throwing;
    EXPECT_THROW(store.write(0, throwing, true), std::runtime_error);
    // The state must return to undefined and not stay in defining, or the second write could not
    // take it.
    EXPECT_TRUE(state->undefined());
    write(0, image);
    waitForWrites();
    EXPECT_TRUE(state->defined());
    EXPECT_TRUE(base::equal(read(0), image));
}

TEST_F(TiledLayerStatesTest, FailedMergeChangesNothing)
{
    RecordedLog log;
    auto image = patternImage(256, 256, 9);
    addState(0);
    addState(1);
    write(0, image);
    write(1, withCell(image, 1, 1, 4));
    waitForWrites();
    // Held as pointers so that the checks below can tell that the very same state objects are
    // still in place, not merely equal pixels.
    auto before0 = states.get(0), before1 = states.get(1);
    base::testing::writeFile(dir.file("merged"), "in the way");
    auto drop = store.drop(0, base::FileSystemKeyValueStore::create(dir.file("merged")));
    drop.wait();
    EXPECT_FALSE(drop.data()->data().changes());
    EXPECT_NE(log.text().find("Layer state 0 not merged"), std::string::npos) << log.text();
    // A record without changes may still be applied, and must then leave the states alone.
    drop.data()->data().apply(states);
    EXPECT_EQ(states.get(0), before0);
    EXPECT_EQ(states.get(1), before1);
    EXPECT_TRUE(base::equal(read(0), image));
    EXPECT_TRUE(base::equal(read(1), withCell(image, 1, 1, 4)));
}

// The render worker writes checkpoints while the main thread reads and thins the same journal.
TEST_F(TiledLayerStatesTest, WorkerWritesMeetMainThreadDropsAndReads)
{
    // Never deleted, so no queue destructor runs at program exit.
    static auto* worker = new base::AsynchronousJobQueue;
    struct WriteJob : base::Job {
        WriteJob(LayerStates copy, std::uint64_t index, std::shared_ptr<ImageDataProvider> image)
            : copy(std::move(copy)), index(index), image(std::move(image))
        {
        }
        void run() override
        {
            // Built from the job's own copy of the states. The main thread sees these writes in
            // its own states, so the copies share the state objects.
            TiledLayerStates tiled(copy);
            ImageWriter writer(image);
            tiled.write(index, writer, true);
        }
        LayerStates copy;
        std::uint64_t index;
        std::shared_ptr<ImageDataProvider> image;
    };

    constexpr std::uint64_t kWrites = 50;
    std::map<std::uint64_t, std::shared_ptr<ImageDataProvider>> written;
    std::map<std::uint64_t, base::Future<LayerStates::Drop>> drops;
    auto image = patternImage(300, 300, 10);
    int merged = 0;
    auto applyReady = [&] {
        for (auto it = drops.begin(); it != drops.end();) {
            if (!it->second.ready()) {
                ++it;
                continue;
            }
            // Applied on the main thread, which is also the one that adds states and walks them.
            it->second.data()->data().apply(states);
            it = drops.erase(it);
        }
    };
    for (std::uint64_t k = 0; k < kWrites; ++k) {
        // Walks all nine cells of the 3 x 3 grid in turn: k = 5 changes column 2, row 1. The value
        // k differs at each write, so each state has pixels of its own.
        image = withCell(image, k % 3, (k / 3) % 3, static_cast<unsigned char>(k));
        written[k] = image;
        addState(k);
        worker->acquire();
        worker->push(std::make_shared<WriteJob>(states, k, image));
        worker->release();
        // Halfway, the writes so far are let finish, so that thinning has complete states to merge whatever
        // the machine's load; the later writes still run while it merges them.
        if (k == kWrites / 2) {
            // The worker comes first, since its jobs are what fill the write queue; waiting the
            // other way round could miss a write.
            static_cast<volatile base::AsynchronousJobQueue*>(worker)->wait_empty();
            waitForWrites();
        }

        applyReady();
        // Thin every third state whose successor is complete, and read what is complete.
        for (auto it = states.begin(); it != states.end(); ++it) {
            auto next = std::next(it);
            // Only indexes 1, 4, 7 and so on are dropped, so a successor such as 2 is never being
            // dropped itself while a merge goes into it. A state with a drop under way stays in
            // the map until its record is applied, hence the check against drops.
            if (it->first % 3 == 1 && next != states.end() && next->second->defined() && !drops.count(it->first)) {
                drops[it->first] = store.drop(it->first, base::FileSystemKeyValueStore::createTemporary(
                                                             dir.file("m" + std::to_string(merged++))));
                break;
            }
        }
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->second->defined() && !drops.count(it->first)) {
                EXPECT_TRUE(base::equal(read(it->first), written[it->first])) << it->first;
                break;
            }
        }
    }
    static_cast<volatile base::AsynchronousJobQueue*>(worker)->wait_empty();
    waitForWrites();
    // All futures must be ready first, because applyReady skips those that are not and the checks
    // below expect every drop to be done.
    for (auto& [index, future] : drops)
        future.wait();
    applyReady();
    // Guards against a run that passes without having thinned anything.
    EXPECT_GT(merged, 0);
    for (const auto& [index, state] : states) {
        EXPECT_TRUE(state->defined()) << index;
        EXPECT_TRUE(base::equal(read(index), written[index])) << index;
    }
}

} // namespace

} // namespace tiled_layer_states_test
