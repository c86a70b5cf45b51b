/*
 * Builds the plugin that lets one instance run per identifier. Its set-up function settles the
 * launch first: a launch that is not to run ends the process there, and one that runs keeps its
 * guard until the app exits and its data lock until the process does. Hand-overs arrive on a
 * connection's thread, are posted to the UI thread for the callback, and are answered from there.
 */
#include "platform/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "launch.hpp"

namespace platform {
namespace {

// Before any window of this launch exists; the kernel frees the rest.
[[noreturn]] void end_launch(int code, const std::string& line = {}) {
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or static destructors and need not flush streams, hence the
    // fflush before it.
    std::_Exit(code);
}

}  // namespace

Plugin single_instance_plugin(SecondInstanceCallback callback, std::vector<std::string> args) {
    return Plugin{"single-instance", [callback, args = std::move(args)](AppHandle& app) {
                      using namespace single_instance;
                      const std::string& identifier = app.context().config.identifier;
                      const auto data_folder = app_data_dir(identifier);
                      auto deliver = [&app, callback](HandOver message, Reply reply) {
                          // The later launch waits until the callback has run on the UI thread.
                          app.post_to_ui([&app, callback, message = std::move(message), reply]() mutable {
                              callback(app, std::move(message.args), std::move(message.cwd));
                              reply.send();
                          });
                      };

                      Launch launch = start_instance(runtime_folder(), data_folder, guard_names(identifier),
                                                     {working_directory_text(), args}, std::move(deliver));
                      // end_launch does not return, so no case runs on into the next.
                      switch (launch.role) {
                          case LaunchRole::handed_over: end_launch(0);
                          case LaunchRole::unanswered:
                              // The count is in milliseconds, so 3000 / 1000 prints as 3; a
                              // timeout with a fraction of a second would be shown rounded down.
                              end_launch(1, "another instance is running but did not answer within " +
                                                std::to_string(kHandOverTimeout.count() / 1000) +
                                                " seconds; not starting a second one");
                          case LaunchRole::data_folder_busy:
                              end_launch(1, "another instance is running on the data folder " + data_folder.string() +
                                                "; not starting a second one");
                          case LaunchRole::run: break;
                      }
                      if (launch.hand_overs) {
                          // A shared_ptr keeps the exit handler copyable, which a lambda holding
                          // the unique_ptr would not be.
                          std::shared_ptr<PrimaryGuard> guard = std::move(launch.hand_overs);
                          app.on_exit([guard] { guard->release(); });
                      }
                      // A new instance may take the data folder only once this one's last store write is made.
                      std::move(launch.data_lock).keep_until_exit();
                      return std::vector<CommandSet>{};
                  }};
}

}  // namespace platform
