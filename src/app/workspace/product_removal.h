#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/session/session_store.h"
#include "app/session/teardown_queue.h"
#include "app/workspace/project_record.h"
#include "app/workspace/project_registry.h"

namespace lumra::app {

// Asks the user one question of the removal: the i18n key of the message
// (with its {{name}} to fill in), the i18n key of the confirming button and
// the product's name. Answers true only when the user confirmed.
using RemovalConfirmer =
    std::function<bool(std::string_view messageKey, std::string_view confirmKey, std::string_view name)>;

// What a removal reads and changes.
struct RemovalContext {
    ProjectRegistry& registry;
    SessionStore& session;
    TeardownQueue& teardownQueue;
    const CloudService& cloud;
    const HttpClient& http;
};

// The product's name in the removal questions: its idea with white space
// collapsed, at most 60 characters.
std::string removalName(std::string_view idea);

// Talks the user through removing `record` from the registry, deleting its
// cloud backend first when someone is signed in and the user agrees:
// - signed out: a product with a backend leaves the list and its id is queued
//   for deletion after the next sign-in; one without leaves the list only;
// - still hosted: it leaves the list only, and stays live;
// - otherwise the backend is deleted, then the record removed. A delete the
//   service refuses for hosting keeps the product live; one refused for the
//   sign-in, or failing otherwise, queues the id for a later attempt.
// Every step needs the user's confirmation; a "no" leaves the registry and
// the queue as they were. Failures along the way are written as diagnostic
// lines, never raised. Answers whether the record left the list.
bool removeProduct(const ProjectRecord& record, const RemovalContext& context, const RemovalConfirmer& confirm);

}  // namespace lumra::app
