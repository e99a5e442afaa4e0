#include "publish/base/parts/VoruzaPublishComment.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"

std::shared_ptr<VoruzaPublishComment> VoruzaPublishComment::objectFromJson(const ns::Value& json)
{
    auto comment = std::make_shared<VoruzaPublishComment>();
    comment->commentId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    comment->body = VoruzaPublishStringKeyPathNilIfNull(json, "comment");
    comment->timestamp = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    const ns::Value user = VoruzaPublishValueForKeyPath(json, "user");
    comment->user = VoruzaPublishUser::objectFromJson(user.isDictionary() ? user : ns::Value());
    return comment;
}

std::shared_ptr<const ns::Coding> VoruzaPublishComment::copyObject() const
{
    return std::make_shared<VoruzaPublishComment>(*this);
}

std::string VoruzaPublishComment::description() const
{
    return "<VoruzaPublishComment id:'" + std::to_string(VoruzaPublishIntegerValue(commentId)) + "', username:'" +
           (user && user->uniqueName ? *user->uniqueName : std::string("(null)")) + "', comment:'" +
           body.value_or("(null)") + "'>";
}
