// Command set "store": JSON store files in the application-data folder.
#include <memory>
#include <string>

#include "command_arguments.hpp"
#include "platform/base_directories.hpp"
#include "platform/command_sets.hpp"
#include "platform/store_engine.hpp"

namespace platform {

using nlohmann::json;

namespace {

constexpr std::chrono::milliseconds default_auto_save{100};
// Longer delays would leave changes unwritten for longer than a user would expect to lose.
constexpr std::chrono::milliseconds longest_auto_save{std::chrono::hours(1)};

std::optional<std::chrono::milliseconds> auto_save_option(const json& args) {
    if (!args.contains("options") || !args["options"].is_object() || !args["options"].contains("autoSave")) {
        return default_auto_save;
    }
    const json& value = args["options"]["autoSave"];
    if (value.is_boolean()) return value.get<bool>() ? std::optional(default_auto_save) : std::nullopt;
    // Compared as a double before the cast: a number past int64's range cannot be cast.
    if (value.is_number() && value.get<double>() >= 0 &&
        value.get<double>() <= static_cast<double>(longest_auto_save.count())) {
        return std::chrono::milliseconds(static_cast<int64_t>(value.get<double>()));
    }
    throw std::invalid_argument("option \"autoSave\" must be a boolean or a number of milliseconds from 0 to " +
                                std::to_string(longest_auto_save.count()));
}

json entries_json(const StoreEntries& entries, bool keys, bool values) {
    json out = json::array();
    for (const auto& [key, value] : entries) {
        if (keys && values) out.push_back(json::array({key, *value}));
        else if (keys) out.push_back(key);
        else out.push_back(*value);
    }
    return out;
}

std::vector<CommandSet> store_commands(AppHandle& app) {
    auto engine = std::make_shared<StoreEngine>(app_data_dir(app.context().config.identifier));
    // Saves happen behind the page's back, so the page learns of failed ones
    // (and of the success that ends them) from an event.
    engine->report_writes([&app](const std::string& name, const std::optional<std::string>& error) {
        app.emit(kWriteStatusEvent, {{"path", name}, {"error", error ? json(*error) : json(nullptr)}});
    });
    // Closing the window must not drop changes that could not be written.
    app.save_before_close([engine] { return engine->flush_all(); });
    app.on_exit([engine] {
        engine->flush_all();
        engine->report_writes(nullptr);  // the application may be gone before the engine
    });

    CommandSet set{"store", {}};
    auto& h = set.handlers;
    h["load"] = answering([engine](const CommandCall& call) {
        return json(engine->load(string_argument(call.args, "path"), auto_save_option(call.args)));
    });
    h["get_store"] = answering([engine](const CommandCall& call) {
        auto rid = engine->find(string_argument(call.args, "path"));
        return rid ? json(*rid) : json(nullptr);
    });
    h["get"] = answering([engine](const CommandCall& call) {
        const StoreValue value = engine->get(rid_argument(call.args), string_argument(call.args, "key"));
        return json::array({value ? *value : json(nullptr), value != nullptr});
    });
    h["set"] = answering([engine](CommandCall& call) {
        auto found = call.args.find("value");
        auto value = std::make_shared<const json>(found == call.args.end() ? json(nullptr) : std::move(*found));
        engine->set(rid_argument(call.args), string_argument(call.args, "key"), std::move(value));
        return json(nullptr);
    });
    // Many keys in one call, in order: a batch of sync bookkeeping costs one bridge round trip.
    h["set_many"] = answering([engine](CommandCall& call) {
        auto found = call.args.find("entries");
        if (found == call.args.end() || !found->is_array()) {
            throw std::invalid_argument("argument \"entries\" must be a list of [key, value] pairs");
        }
        const auto rid = rid_argument(call.args);
        for (const json& pair : *found) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) {
                throw std::invalid_argument("argument \"entries\" must be a list of [key, value] pairs");
            }
        }
        for (json& pair : *found) {
            engine->set(rid, pair[0].get<std::string>(), std::make_shared<const json>(std::move(pair[1])));
        }
        return json(nullptr);
    });
    h["has"] = answering([engine](const CommandCall& call) {
        return json(engine->has(rid_argument(call.args), string_argument(call.args, "key")));
    });
    h["delete"] = answering([engine](const CommandCall& call) {
        return json(engine->remove(rid_argument(call.args), string_argument(call.args, "key")));
    });
    // Stores here have no defaults, so resetting one empties it like clear.
    for (const char* name : {"clear", "reset"}) {
        h[name] = answering([engine](const CommandCall& call) {
            engine->clear(rid_argument(call.args));
            return json(nullptr);
        });
    }
    h["keys"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), true, false);
    });
    h["values"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), false, true);
    });
    h["entries"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), true, true);
    });
    h["length"] = answering([engine](const CommandCall& call) { return json(engine->length(rid_argument(call.args))); });
    h["reload"] = answering([engine](const CommandCall& call) {
        engine->reload(rid_argument(call.args));
        return json(nullptr);
    });
    h["save"] = [engine](const CommandCall& call, Responder responder) {
        try {
            engine->save(rid_argument(call.args), [responder](std::optional<std::string> error) {
                if (error) responder.reject(*error);
                else responder.resolve(nullptr);
            });
        } catch (const std::exception& e) {
            responder.reject(e.what());
        }
    };
    return {std::move(set)};
}

}  // namespace

Plugin store_plugin() { return {"store", store_commands}; }

}  // namespace platform
