#pragma once

#include <string>
#include <string_view>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/session/session_store.h"

namespace lumra::app {

// A specification waiting for the user's answer from the phone.
struct RemoteApproval {
    std::string clientId;  // a fresh id for this decision
    std::string idea;
    std::string spec;  // as the agent wrote it; its structured blocks are not sent
};

// What the service says about a decision. Anything it cannot tell (no token,
// no answer, an error status, a value of its own) is Unknown.
enum class DecisionStatus { Pending, Approved, Rejected, Cancelled, Unknown };

// How the desktop settles a decision itself.
enum class DecisionAnswer { Approved, Cancelled };

// The cloud service's decision endpoints. A remote approval is a convenience
// next to the desktop's own buttons, so no failure here ever stops the
// pipeline: every request is time-bound and its failures are dropped. Nothing
// is sent while no one is signed in. The token is read from `session` at each
// request, so a sign-out takes effect at once.
class DecisionsClient {
public:
    DecisionsClient(const CloudService& cloud, const HttpClient& http, const SessionStore& session)
        : cloud_(cloud), http_(http), session_(session) {}

    // Files `approval` as a pending decision of kind "spec_approval".
    void create(const RemoteApproval& approval) const;
    DecisionStatus status(std::string_view clientId) const;
    void settle(std::string_view clientId, DecisionAnswer answer) const;

private:
    const CloudService& cloud_;
    const HttpClient& http_;
    const SessionStore& session_;
};

}  // namespace lumra::app
