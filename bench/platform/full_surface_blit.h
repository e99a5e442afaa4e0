#pragma once
// A full-surface blit on a GPU target, the way a tile or layer is composited: a grey 2048 x 1536 texture
// drawn over another, one blit at a time, finished before it returns.
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/files/Bundle.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class FullSurfaceBlit {
public:
    static constexpr unsigned kWidth = 2048, kHeight = 1536;

    FullSurfaceBlit(renderer::GPUTarget& target, gpu::RenderContext& context, bool opaque = false)
        : target_(target), context_(context), opaque_(opaque)
    {
        std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4, 0x80);
        source_ = context.createTexture(kWidth, kHeight, pixels.data());
        destination_ = context.createTexture(kWidth, kHeight, nullptr);
    }
    ~FullSurfaceBlit()
    {
        gpu::Texture::destroy(source_);
        gpu::Texture::destroy(destination_);
    }
    FullSurfaceBlit(const FullSurfaceBlit&) = delete;
    FullSurfaceBlit& operator=(const FullSurfaceBlit&) = delete;

    void draw()
    {
        context_.bindBuffer(gpu::RenderContext::BufferName::Color, *destination_, 0);
        renderer::GPUBlitProgram& program = target_.blitProgram();
        target_.useProgram(program);
        program.setBlitMatrix(geom::Affinity<float>::identity(), opaque_, false);
        program.draw(geom::Box<float>{-1, 1, -1, 1}, context_.ndcOrientation(), *source_);
        context_.finish();
    }

    double milliseconds(int runs = 1)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            draw();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
    }

    // The median of nine single blits: a frame's peer, steadier than one run.
    double medianMilliseconds()
    {
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i) {
            runs.push_back(milliseconds());
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

private:
    renderer::GPUTarget& target_;
    gpu::RenderContext& context_;
    const bool opaque_;
    std::shared_ptr<gpu::Texture> source_;
    std::shared_ptr<gpu::Texture> destination_;
};

// The resources' bundle and a current GL context with a warmed-up blit; without a context ready() is false.
class GLSurface {
public:
    GLSurface()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        if (factory_.initialize() && factory_.mainTarget().renderContext()->makeCurrent()) {
            blit_.emplace(factory_.mainTarget(), *factory_.mainTarget().renderContext());
            blit_->medianMilliseconds();
        }
    }
    ~GLSurface() { ns::Bundle::setMainBundlePath(""); }
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    [[nodiscard]] bool ready() const { return blit_.has_value(); }
    FullSurfaceBlit& blit() { return *blit_; }

private:
    renderer::GPUTargetFactory factory_;
    std::optional<FullSurfaceBlit> blit_;
};
