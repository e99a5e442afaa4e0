/*
 * Stands in for the worker thread, the tiles and the tile factory, so that a test decides when a
 * job runs and when a tile is complete. A test hands the factory to a surface, then reads the
 * recorded boxes, scales and counts, and drives the jobs through the queue itself.
 */
#pragma once

#include "engine/base/jobs/Job.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/GPURenderGroupTile.h"

#include <memory>
#include <vector>

namespace renderer {

// A queue without a worker: jobs wait until a test runs them on its own thread.
class ManualQueue : public base::JobQueue {
public:
    void acquire() override {}
    void release() override {}
    // The count is read again after each job, so a job pushed by a running one is run too.
    void wait_empty() override
    {
        while (count() > 0) {
            std::shared_ptr<base::Job> job = pop_front();
            job->setup();
            job->run();
            job->teardown();
        }
    }
    // Sets jobs up without running them, as a busy worker would only later.
    std::vector<std::shared_ptr<base::Job>> take()
    {
        // The jobs are only popped here; those the caller drops are never run.
        std::vector<std::shared_ptr<base::Job>> jobs;
        while (count() > 0) {
            jobs.push_back(pop_front());
        }
        return jobs;
    }
};

// A tile that completes when told to and counts what it is asked.
class ScriptedTile : public GPURenderGroupTile {
public:
    bool isComplete() const override { return complete; }
    bool invalidate(const std::shared_ptr<Content>&, geom::Box<float> box, unsigned long) override
    {
        ++invalidations;
        // The answer means that the tile wants a job, which an empty box does not; complete is
        // left for the test to set.
        return !box.isEmpty();
    }
    void draw(GPUTarget&, GPUAnyBlendProgram&, const geom::Affinity<float>&, const geom::Box<float>&) override
    {
        ++draws;
    }
    void saveState(GPUTarget&, base::KeyValueStore&) override {}
    gpu::Texture* acquireTexture(gpu::RenderContext&) override { return nullptr; }
    void releaseTexture(gpu::RenderContext&) override {}
    void discard() override { discarded = true; }

    bool complete = false, discarded = false;
    int invalidations = 0, draws = 0;
};

// The tiles, boxes and scales grow together, so one index names the same tile in each. The shared
// pointers keep retired tiles readable.
class ScriptedFactory : public GPURenderGroupTile::Factory {
public:
    std::shared_ptr<GPURenderGroupTile> createTile(const geom::Box<float>& box, float levelScale, float tw, float th,
                                                   float cs, bool) override
    {
        auto tile = std::make_shared<ScriptedTile>();
        tiles.push_back(tile);
        boxes.push_back(box);
        scales.push_back({levelScale, tw, th, cs});
        return tile;
    }
    void beginBatch(base::JobQueue&) override { ++begins; }
    void endBatch(base::JobQueue&) override { ++ends; }

    std::vector<std::shared_ptr<ScriptedTile>> tiles;
    std::vector<geom::Box<float>> boxes;
    std::vector<geom::Vector<4, float>> scales;
    int begins = 0, ends = 0;
};

} // namespace renderer
