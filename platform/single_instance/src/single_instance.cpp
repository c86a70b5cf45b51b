#include "platform/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "instance_guard.hpp"

namespace platform {

Plugin single_instance_plugin(SecondInstanceCallback callback, std::vector<std::string> args) {
    return Plugin{"single-instance", [callback, args = std::move(args)](AppHandle& app) {
                      using namespace single_instance;
                      auto folder = runtime_folder();
                      if (!folder) return std::vector<CommandSet>{};

                      HandOver own{working_directory_text(), args};
                      auto deliver = [&app, callback](HandOver message, Reply reply) {
                          // The later launch waits until the callback has run on the UI thread.
                          app.post_to_ui([&app, callback, message = std::move(message), reply]() mutable {
                              callback(app, std::move(message.args), std::move(message.cwd));
                              reply.send();
                          });
                      };
                      auto start = start_guard(*folder, guard_names(app.context().config.identifier), own,
                                               std::move(deliver));
                      if (start.role == GuardRole::handed_over) {
                          // Before any window of this launch exists; the kernel frees the rest.
                          std::fflush(nullptr);
                          std::_Exit(0);
                      }
                      if (start.role == GuardRole::unanswered) {
                          std::fprintf(stderr,
                                       "another instance is running but did not answer within %lld seconds; "
                                       "not starting a second one\n",
                                       static_cast<long long>(kHandOverTimeout.count() / 1000));
                          std::fflush(nullptr);
                          std::_Exit(1);
                      }
                      if (start.role == GuardRole::primary) {
                          std::shared_ptr<PrimaryGuard> guard = std::move(start.primary);
                          app.on_exit([guard] { guard->release(); });
                      }
                      return std::vector<CommandSet>{};
                  }};
}

}  // namespace platform
