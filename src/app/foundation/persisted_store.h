#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "app/foundation/diagnostics.h"
#include "app/foundation/key_value_store.h"
#include "app/foundation/store.h"
#include "common/json_text.h"

namespace lumra::app {

// Where and how a persisted store keeps its state.
struct PersistedSchema {
    std::string key;  // the record's key, beginning with "lumra."
    int version = 0;  // the shape of the state this build writes
    // Carries a state stored at another version over to `version`; answers
    // none when there is no migration from that version. Without it, a record
    // of any other version is dropped.
    std::function<std::optional<Json>(Json state, int storedVersion)> migrate;
};

// The members of a state that are written: `persistedJson(state)` when the
// state's type declares one, otherwise the whole state.
template <class State>
Json persistedState(const State& state) {
    if constexpr (requires { persistedJson(state); })
        return persistedJson(state);
    else
        return toJson(state);
}

// A store whose state survives a restart. Every change rewrites the record
// {"state": <persisted members>, "version": <version>} at once. At creation the
// record is read back: an older or newer version goes through the migration
// (and the result is written back), the stored members then replace the
// defaults one by one (a member not stored keeps its default; nested objects
// are replaced whole), and a record that is unreadable or cannot be migrated
// leaves the defaults, with a diagnostic line. `State` also needs
// `void mergeJson(const Json& stored, State& state)` found by argument-dependent
// lookup, which reads back the members it knows.
template <class State>
class PersistedStore : protected Store<State> {
public:
    using typename Store<State>::Listener;
    using Store<State>::get;
    using Store<State>::subscribe;
    using Store<State>::snapshot;

    PersistedStore(KeyValueStore& database, PersistedSchema schema, State defaults = State{})
        : Store<State>(std::move(defaults)), database_(database), schema_(std::move(schema)) {
        hydrate();
    }

    // Changes the state atomically (see Store::update) and writes the new
    // record under the same lock, so the record always holds the latest state.
    // When the write fails the change stays in memory, the previous record
    // stays whole, and the error is answered and written as a diagnostic.
    template <class Change>
    Status update(Change&& change) {
        auto written = this->transact([&](State& state) {
            change(state);
            return write(state);
        });
        if (!written) report("the change is kept in memory only: " + written.error());
        return written;
    }

private:
    Status write(const State& state) {
        const Json envelope = {{"state", persistedState(state)}, {"version", schema_.version}};
        return database_.set(schema_.key, jsonText(envelope));
    }

    void report(const std::string& what) const { diagnose("[lumra] " + schema_.key + ": " + what); }

    void hydrate() {
        auto stored = database_.get(schema_.key);
        if (!stored) return report("using the defaults: " + stored.error());
        if (!stored.value()) return;

        const Json envelope = Json::parse(*stored.value(), nullptr, false);
        const bool readable = envelope.is_object() && envelope.contains("state") && envelope["state"].is_object() &&
                              envelope.contains("version") && envelope["version"].is_number_integer();
        if (!readable) return report("the stored state cannot be read; using the defaults");

        Json state = envelope["state"];
        const auto storedVersion = envelope["version"].get<std::int64_t>();
        const bool migrating = storedVersion != schema_.version;
        if (migrating) {
            std::optional<Json> migrated;
            const bool fitsInt =
                storedVersion >= std::numeric_limits<int>::min() && storedVersion <= std::numeric_limits<int>::max();
            if (schema_.migrate && fitsInt) {
                migrated = schema_.migrate(std::move(state), static_cast<int>(storedVersion));
            }
            if (!migrated || !migrated->is_object()) {
                return report("State loaded from storage couldn't be migrated since no migrate function was provided");
            }
            state = std::move(*migrated);
        }

        auto written = this->transact([&](State& current) {
            // Only the members this store writes are read back; anything else
            // in the record is not part of the state.
            const Json persisted = persistedState(current);
            Json known = Json::object();
            for (const auto& [name, value] : state.items()) {
                if (persisted.contains(name)) known[name] = value;
            }
            mergeJson(known, current);
            return migrating ? write(current) : success();
        });
        if (!written) report("the migrated state is kept in memory only: " + written.error());
    }

    KeyValueStore& database_;
    PersistedSchema schema_;
};

}  // namespace lumra::app
