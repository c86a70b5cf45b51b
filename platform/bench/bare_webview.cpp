// The yardstick for the start-up benchmark: a bare GTK window with one web view
// showing one static page from a custom scheme, painting as the program does.
// With --automation WebKitWebDriver can drive it, as it drives the program.
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "platform/painting.hpp"

namespace {

constexpr char page[] =
    "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body style=\"margin:0;background:#1d232a;color:#a6adbb;font-family:sans-serif\">"
    "<h1 style=\"padding:16px\">Bare web view</h1>"
    // Drawn: as the program marks its start page, after the frame that shows the content.
    "<script>requestAnimationFrame(() => setTimeout(() => performance.mark('content-drawn')))</script>"
    "</body></html>";

WebKitWebView* view = nullptr;

void answer(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    const bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
    platform::choose_page_painting();
    if (!gtk_init_check(nullptr, nullptr)) return 101;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bench", answer, nullptr, nullptr);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, "bare_webview_bench");
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return view; }), nullptr);
                         }),
                         nullptr);
    }
    view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, "bench://page/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
