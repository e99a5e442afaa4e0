#include "publish/base/VoruzaPublishContent.h"

#include "platform/foundation/RunLoop.h"

void VoruzaPublishWorkInProgress::wipWithId(const ns::Value&, std::function<void(const Response&)> completion)
{
    if (completion)
        ns::RunLoop::main().performBlock([completion] { completion(Response{}); }, ns::RunLoopMode::Common);
}

void VoruzaPublishProject::projectWithId(const ns::Value&, std::function<void(const Response&)> completion)
{
    if (completion)
        ns::RunLoop::main().performBlock([completion] { completion(Response{}); }, ns::RunLoopMode::Common);
}
