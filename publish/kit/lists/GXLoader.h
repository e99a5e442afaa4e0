#pragma once

// What a loading footer shows. Idle and stopped show nothing; loading shows the spinner turning. Any other
// value is kept and answered back, and changes nothing shown.
enum class GXLoaderState : long { Idle = 0, Stopped = 1, Loading = 2 };

// A view that shows that the next page is loading.
class GXLoader {
public:
    virtual ~GXLoader() = default;
    [[nodiscard]] virtual GXLoaderState loaderState() const = 0;
    virtual void setLoaderState(GXLoaderState state) = 0;
};
