#pragma once

// The portfolio network's REST paths: "%@" takes an identifier, "%d" a number, through
// VoruzaPublishAPIClient::path (each an escaped segment of its own).

inline constexpr const char VoruzaPublishAPIActivityFeed[] = "/v2/activity";
inline constexpr const char VoruzaPublishAPIActivityProjectFeed[] = "/v2/activity/projects";
inline constexpr const char VoruzaPublishAPIActivityWIPFeed[] = "/v2/activity/wips";
inline constexpr const char VoruzaPublishAPIInvitations[] = "/v2/notifications/invitations";
inline constexpr const char VoruzaPublishAPIInvitation[] = "/v2/notifications/invitations/%@";
inline constexpr const char VoruzaPublishAPINotifications[] = "/v2/notifications";
inline constexpr const char VoruzaPublishAPINotification[] = "/v2/notifications/%@";
inline constexpr const char VoruzaPublishAPINotificationsUnreadCount[] = "/v2/notifications/count";
inline constexpr const char VoruzaPublishAPINotificationsProjectComments[] = "/v2/notifications/projects/%@/comments";
inline constexpr const char VoruzaPublishAPINotificationsProjectCommentsUnreadCount[] =
    "/v2/notifications/projects/%@/comments/count";
inline constexpr const char VoruzaPublishAPINotificationsWIPComments[] = "/v2/notifications/wips/%@/comments";
inline constexpr const char VoruzaPublishAPINotificationsWIPCommentsUnreadCount[] =
    "/v2/notifications/wips/%@/comments/count";
inline constexpr const char VoruzaPublishAPINotificationsWIPRevisionComments[] =
    "/v2/notifications/wips/%@/%@/comments";
inline constexpr const char VoruzaPublishAPINotificationsWIPRevisionCommentsUnreadCount[] =
    "/v2/notifications/wips/%@/%@/comments/count";
inline constexpr const char VoruzaPublishAPICreativeFields[] = "/v2/fields";
inline constexpr const char VoruzaPublishAPICreativesToFollow[] = "/v2/creativestofollow";
inline constexpr const char VoruzaPublishAPIProjects[] = "/v2/projects";
inline constexpr const char VoruzaPublishAPIProject[] = "/v2/projects/%@";
inline constexpr const char VoruzaPublishAPIProjectComments[] = "/v2/projects/%@/comments";
inline constexpr const char VoruzaPublishAPIProjectComment[] = "/v2/projects/%@/comments/%d";
inline constexpr const char VoruzaPublishAPIProjectAppreciated[] = "/v2/projects/%@/view";
inline constexpr const char VoruzaPublishAPIProjectAppreciate[] = "/v2/projects/%@/appreciate";
inline constexpr const char VoruzaPublishAPIProjectCollections[] = "/v2/projects/%@/collections";
inline constexpr const char VoruzaPublishAPIProjectEditor[] = "/v2/project/editor";
inline constexpr const char VoruzaPublishAPIProjectEditProject[] = "/v2/project/editor/%@";
inline constexpr const char VoruzaPublishAPIProjectEditProjectModules[] = "/v2/project/editor/%@/modules";
inline constexpr const char VoruzaPublishAPIProjectEditProjectModule[] = "/v2/project/editor/%@/modules/%@";
inline constexpr const char VoruzaPublishAPIUsers[] = "/v2/users";
inline constexpr const char VoruzaPublishAPIUser[] = "/v2/users/%@";
inline constexpr const char VoruzaPublishAPIUserProjects[] = "/v2/users/%@/projects";
inline constexpr const char VoruzaPublishAPIUserWIPs[] = "/v2/users/%@/wips";
inline constexpr const char VoruzaPublishAPIUserAppreciations[] = "/v2/users/%@/appreciations";
inline constexpr const char VoruzaPublishAPIUserCollections[] = "/v2/users/%@/collections";
inline constexpr const char VoruzaPublishAPIUserCollectionsFollowing[] = "/v2/users/%@/collections/following";
inline constexpr const char VoruzaPublishAPIUserFollow[] = "/v2/users/%@/follow";
inline constexpr const char VoruzaPublishAPIUserStats[] = "/v2/users/%@/stats";
inline constexpr const char VoruzaPublishAPIUserFollowers[] = "/v2/users/%@/followers";
inline constexpr const char VoruzaPublishAPIUserFollowing[] = "/v2/users/%@/following";
inline constexpr const char VoruzaPublishAPIUserTeams[] = "/v2/users/%@/teams";
inline constexpr const char VoruzaPublishAPIUserFeedback[] = "/v2/users/%@/feedback";
inline constexpr const char VoruzaPublishAPIUserWorkExperience[] = "/v2/users/%@/work_experience";
inline constexpr const char VoruzaPublishAPITeams[] = "/v2/teams";
inline constexpr const char VoruzaPublishAPITeamsAutocomplete[] = "/v2/teams/search";
inline constexpr const char VoruzaPublishAPITeam[] = "/v2/teams/%@";
inline constexpr const char VoruzaPublishAPITeamMembers[] = "/v2/teams/%@/members";
inline constexpr const char VoruzaPublishAPITeamProjects[] = "/v2/teams/%@/projects";
inline constexpr const char VoruzaPublishAPITeamMemberProjects[] = "/v2/teams/%@/member_projects";
inline constexpr const char VoruzaPublishAPITeamWIPs[] = "/v2/teams/%@/wip";
inline constexpr const char VoruzaPublishAPITeamFollow[] = "/v2/teams/%@/followers";
inline constexpr const char VoruzaPublishAPIProfileEdit[] = "/v2/profile/editor";
inline constexpr const char VoruzaPublishAPIWIPs[] = "/v2/wips";
inline constexpr const char VoruzaPublishAPIWIP[] = "/v2/wips/%@";
inline constexpr const char VoruzaPublishAPIWIPRevision[] = "/v2/wips/%@/%@";
inline constexpr const char VoruzaPublishAPIWIPRevisionComments[] = "/v2/wips/%@/%@/comments";
inline constexpr const char VoruzaPublishAPIWIPRevisionComment[] = "/v2/wips/%@/%@/comments/%@";
inline constexpr const char VoruzaPublishAPICollections[] = "/v2/collections";
inline constexpr const char VoruzaPublishAPICollection[] = "/v2/collections/%@";
inline constexpr const char VoruzaPublishAPICollectionProjects[] = "/v2/collections/%@/projects";
inline constexpr const char VoruzaPublishAPICollectionProject[] = "/v2/collections/%@/projects/%@";
inline constexpr const char VoruzaPublishAPICollectionFollow[] = "/v2/collections/%@/follow";
inline constexpr const char VoruzaPublishAPIPartners[] = "/v2/partners";
inline constexpr const char VoruzaPublishAPIPartnersFollow[] = "/v2/partners/%@/follow";
inline constexpr const char VoruzaPublishAPISessionLogOut[] = "/v2/launch/token/%@/%@";
inline constexpr const char VoruzaPublishAPISessionLaunch[] = "/v2/launch/%@";
inline constexpr const char VoruzaPublishAPISettingsPush[] = "/v2/settings/push";
inline constexpr const char VoruzaPublishAPISettingsBrowsing[] = "/v2/settings/browsing";
inline constexpr const char VoruzaPublishPrivateAPIProjectHTML[] = "/v2/projects/%@/html";
inline constexpr const char VoruzaPublishPrivateAPILocations[] = "/utilities/location";
inline constexpr const char VoruzaPublishPrivateAPITags[] = "/v2/tags";
inline constexpr const char VoruzaPublishPrivateAPITagsWIP[] = "/v2/tags/wips";
inline constexpr const char VoruzaPublishPrivateAPIThreads[] = "/v2/inbox/threads";
inline constexpr const char VoruzaPublishPrivateAPIThread[] = "/v2/inbox/threads/%@";
inline constexpr const char VoruzaPublishPrivateAPIThreadMessages[] = "/v2/inbox/threads/%@/messages";
inline constexpr const char VoruzaPublishPrivateAPISenders[] = "/v2/inbox/senders/contacts";
inline constexpr const char VoruzaPublishPrivateAPISendersExact[] = "/v2/inbox/senders/exact";
inline constexpr const char VoruzaPublishPrivateAPIReportSpam[] = "/v2/report/spam/%@/%@";
inline constexpr const char VoruzaPublishAPITalentSearchJobs[] = "/v2/jobs";
inline constexpr const char VoruzaPublishAPITalentSearchJob[] = "/v2/jobs/%@";
inline constexpr const char VoruzaPublishAPITalentSearchNotes[] = "/v2/jobs/%@/notes";
inline constexpr const char VoruzaPublishAPITalentSearchNote[] = "/v2/jobs/%@/notes/%@";
inline constexpr const char VoruzaPublishAPITalentSearchCandidates[] = "/v2/jobs/%@/candidates";
inline constexpr const char VoruzaPublishAPITalentSearchCandidate[] = "/v2/jobs/%@/candidates/%@";
