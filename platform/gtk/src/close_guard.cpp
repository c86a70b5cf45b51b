// Closing the window while changes cannot be saved: the store is tried again
// for a few seconds, then a dialog gives the reason and lets the user try again
// or close without the changes (ClosePolicy decides which).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/close_policy.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

// Connects a window's delete-event to a policy object. on_delete runs the registered saves and
// passes their result to the policy, and act carries out the step that comes back. A retry timer
// or the dialog's retry button runs the saves again and feeds the next step to act, until a step
// closes the window or leaves it open. The handlers share one heap-allocated CloseGuard, freed
// when the window is destroyed.
enum Response { close_anyway = 1, retry = 2 };

struct CloseGuard {
    Runtime& runtime;
    GtkWindow* window;
    ClosePolicy policy;
    // Source id of the pending timer, or 0 when there is none, so that on_destroy removes only a
    // live source.
    guint retry_timer = 0;
};

ClosePolicy::Clock::time_point now() { return ClosePolicy::Clock::now(); }

void act(CloseGuard& guard, const ClosePolicy::Step& step);

gboolean on_retry_time(gpointer data) {
    auto& guard = *static_cast<CloseGuard*>(data);
    // Cleared before act, which may store a new timer id here or destroy the window and free the
    // guard with it.
    guard.retry_timer = 0;
    act(guard, guard.policy.retried(now(), guard.runtime.save_unsaved_changes()));
    return G_SOURCE_REMOVE;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto& guard = *static_cast<CloseGuard*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Escape or the window manager's close sends a negative GTK response, which matches neither
    // button and counts as dismissed.
    if (response == retry)
        act(guard, guard.policy.retry_chosen(now(), guard.runtime.save_unsaved_changes()));
    else if (response == close_anyway)
        act(guard, guard.policy.close_anyway());
    else
        act(guard, guard.policy.dismissed());
}

void ask(CloseGuard& guard, const std::string& reason) {
    GtkWidget* dialog =
        gtk_message_dialog_new(guard.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "No se pudieron guardar tus datos");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                             "Tus últimos cambios no están guardados: %s\n\n"
                                             "Si cierras sin guardar, se perderán.",
                                             reason.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cerrar _sin guardar", close_anyway);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Reintentar", retry);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), retry);
    gtk_window_set_title(GTK_WINDOW(dialog), "No se pudieron guardar tus datos");
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), &guard);
    gtk_widget_show_all(dialog);
}

void act(CloseGuard& guard, const ClosePolicy::Step& step) {
    using Kind = ClosePolicy::Step::Kind;
    switch (step.kind) {
        // Destroying the widget directly emits no delete-event, so the policy is not asked again.
        case Kind::close: gtk_widget_destroy(GTK_WIDGET(guard.window)); break;
        case Kind::retry: {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(step.retry_at - now());
            // A retry time already past gives a negative wait; without the clamp, -5 ms would turn
            // into an unsigned delay of about 49 days.
            guard.retry_timer = g_timeout_add(static_cast<guint>(std::max<int64_t>(0, wait.count())), on_retry_time, &guard);
            break;
        }
        case Kind::ask: ask(guard, step.reason); break;
        case Kind::stay: break;
    }
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& guard = *static_cast<CloseGuard*>(data);
    const ClosePolicy::Step step = guard.policy.close_requested(now(), guard.runtime.save_unsaved_changes());
    if (step.kind == ClosePolicy::Step::Kind::close) return FALSE;  // GTK destroys the window
    // Returning TRUE after this keeps GTK from destroying the window while the step is pending.
    act(guard, step);
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* guard = static_cast<CloseGuard*>(data);
    // A timer left running would call on_retry_time with a freed guard.
    if (guard->retry_timer) g_source_remove(guard->retry_timer);
    delete guard;
}

}  // namespace

void install_close_guard(Runtime& runtime, GtkWindow* window) {
    auto* guard = new CloseGuard{runtime, window, {}};
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), guard);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), guard);
}

}  // namespace platform
