// The main view's page process: when it ends, the start page is loaded again
// (the store lives in this process, so nothing is lost); when it ends again
// soon after, a dialog says why and the program quits with code 101 once the
// pending store writes are made.
#include <gtk/gtk.h>

#include "platform/page_crash_policy.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

constexpr int page_process_failed_exit_code = 101;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "El proceso de la página usó más memoria de la permitida.";
        case WEBKIT_WEB_PROCESS_CRASHED:
        default:
            return "El proceso de la página se cerró de forma inesperada.";
    }
}

void give_up(Runtime& runtime, WebKitWebProcessTerminationReason reason) {
    GtkWidget* dialog = gtk_message_dialog_new(runtime.main_window().window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_NONE, "Zelbora dejó de funcionar");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cerrar", GTK_RESPONSE_CLOSE);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s Volvió a ocurrir poco después de recargar la página, así que Zelbora se cerrará. Tus datos guardados se conservan.",
        reason_text(reason));
    gtk_window_set_title(GTK_WINDOW(dialog), "Zelbora");
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer data) {
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         static_cast<Runtime*>(data)->quit(page_process_failed_exit_code);
                     }),
                     &runtime);
    gtk_widget_show_all(dialog);
}

void on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    // Only the shell could end it on purpose, and it never does while running.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    if (runtime.page_crash_policy().on_process_ended(PageCrashPolicy::Clock::now()) == PageCrashPolicy::Action::reload)
        webkit_web_view_load_uri(view, runtime.main_window().start_url.c_str());
    else
        give_up(runtime, reason);
}

}  // namespace

void install_page_process_watch(Runtime& runtime, WebKitWebView* view) {
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated), &runtime);
}

}  // namespace platform
