// WebDriver control of the real program: on only when started with --automation,
// or, in the end-to-end test program alone, with ZELBORA_AUTOMATION=1 in the environment.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime.hpp"

namespace platform {

bool automation_requested(const std::vector<std::string>& args, bool by_environment) {
    // The environment lets tests of what the plugins make of the command line pass exactly their arguments.
    if (const char* flag = std::getenv("ZELBORA_AUTOMATION"); by_environment && flag && std::string(flag) == "1")
        return true;
    return args.size() > 1 && std::find(args.begin() + 1, args.end(), "--automation") != args.end();
}

void enable_automation(Runtime& runtime, WebKitWebContext* context) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         auto& runtime = *static_cast<Runtime*>(data);
                         const auto& package = runtime.context().package;
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, runtime.context().config.product_name.c_str());
                         webkit_application_info_set_version(info, package.version.major, package.version.minor,
                                                             package.version.patch);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
                                              return static_cast<Runtime*>(data)->main_window().view;
                                          }),
                                          data);
                     }),
                     &runtime);
}

}  // namespace platform
