#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cloud_standin.h"

namespace lumra::fakes {

// The notes a user sends to a product from the phone, as the cloud service
// queues them: GET /api/messages?clientId= lists the notes not yet handled,
// PATCH /api/messages?id= marks one handled, POST /api/messages takes the
// app's reply (a test reads it from the recorded requests).
class StandInNotes {
public:
    // Queues a note for the product `clientId`; answers the note's id.
    std::string queue(const std::string& clientId, const std::string& kind, const std::string& text);

    // The answer to a request of /api/messages, none for any other path.
    std::optional<StandInOutcome> answer(const RecordedRequest& request);

private:
    struct Note {
        std::string id;
        std::string clientId;
        std::string kind;
        std::string text;
        bool handled = false;
    };

    StandInOutcome list(const std::string& clientId) const;
    StandInOutcome markHandled(const std::string& id);

    mutable std::mutex mutex_;
    std::vector<Note> notes_;
    int issued_ = 0;
};

}  // namespace lumra::fakes
