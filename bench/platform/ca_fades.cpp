// A frame of translucent cards at scale 2 whose opacities all change each step, as the cover flow's scrims do: each
// card a picture that takes its opacity straight, against the same cards each held opaque in a translucent layer,
// which is faded as a group (a surface cleared, drawn and composited per card). The backing redraws every card.
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

cg::Image cardPicture()
{
    auto ctx = cg::BitmapContext::create(480, 360, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    ctx->setFillColor({0.1, 0.1, 0.1, 0.8});
    ctx->fillRect({0, 0, 480, 360});
    ctx->setFillColor({1, 1, 1, 1});
    ctx->fillRect({60, 60, 360, 240});
    return ctx->makeImage();
}

void BM_TranslucentCards(benchmark::State& state)
{
    const bool grouped = state.range(0) != 0;
    const cg::Image picture = cardPicture();
    auto root = ca::Layer::create();
    root->setFrame({0, 0, 1024, 768});
    root->setBackgroundColor(cg::Color{0.3, 0.3, 0.32, 1});
    std::vector<ca::LayerPtr> faded;
    for (int i = 0; i < 24; ++i) {
        const cg::Rect frame{8 + (i % 6) * 168.0, 8 + (i / 6) * 190.0, 160, 180};
        auto card = ca::Layer::create();
        card->setContents(picture);
        if (grouped) {
            auto holder = ca::Layer::create();
            holder->setFrame(frame);
            card->setFrame({0, 0, frame.width(), frame.height()});
            holder->addSublayer(card);
            root->addSublayer(holder);
            faded.push_back(holder);
        } else {
            card->setFrame(frame);
            root->addSublayer(card);
            faded.push_back(card);
        }
    }
    ca::Backing backing;
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (std::size_t i = 0; i < faded.size(); ++i)
            faded[i]->setOpacity(0.2 + 0.6 * double((step + int(i)) % 10) / 10);
        benchmark::DoNotOptimize(backing.update({{root, {0, 0}}}, 2048, 1536, 2));
    }
}
BENCHMARK(BM_TranslucentCards)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
