#pragma once
// Routes admitted command calls to the command set named in their key.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/access_check.hpp"
#include "platform/plugin.hpp"

namespace platform {

class CommandDispatcher {
public:
    explicit CommandDispatcher(const config::ResolvedCapability& capability);

    // A later set of the same name adds its handlers to the earlier one.
    void add_set(CommandSet set);

    // Checks the call, then runs its handler, or rejects with the refusal or
    // not-found text. Called on the UI thread, once per call, in arrival order.
    void dispatch(const std::string& key, nlohmann::json args, const Caller& caller,
                  Responder responder) const;

private:
    const config::ResolvedCapability& capability_;
    std::map<std::string, std::map<std::string, CommandHandler>> sets_;
};

}  // namespace platform
