// The SVG bench's reader as a process of its own: reads the page named on the command line with the
// program's document reader and exits, so that it and `xmllint --stream --noout` are timed alike, start
// included.
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/fuzz/DocumentReaderFuzz.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s page.svg\n", argv[0]);
        return 2;
    }
    graphics::fuzz::FuzzFactory factory;
    return graphics::GraphicsSVGConsumer::parse(graphics::fuzz::fuzzSchema(), factory, argv[1],
                                                base::Progress::defaultProgress())
               ? 0
               : 1;
}
