// The window "main": a GTK window holding the web view, and the command set
// "window" that acts on it.
#include <gtk/gtk.h>

#include "platform/plugin.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

std::string start_address(const std::string& url) {
    // The app page "index.html" is the origin root, so the router starts at "/".
    if (url.empty() || url == "index.html") return "app://localhost/";
    return "app://localhost/" + url;
}

// Wraps the raw RGBA bytes in a pixbuf for the window. The pixels must be 8 bits per channel, four
// channels, with no padding between rows: an icon 32 pixels wide has rows of 32 * 4 = 128 bytes.
void set_icon(GtkWindow* window, const config::WindowIcon& icon) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    gtk_window_set_icon(window, pixbuf);
    // The window and the pixbuf hold their own references, so both local ones are dropped here.
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
}

// Returns a new context whose reference belongs to the caller. Website data goes to "webview"
// below the application's data folder, with the cache in a subfolder of it, so both stay apart
// from those of other identifiers.
WebKitWebContext* create_web_context(Runtime& runtime) {
    const auto data_dir = app_data_dir(runtime.context().config.identifier) / "webview";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", (data_dir / "cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps the data manager alive from here on.
    g_object_unref(data);
    // The asset scheme has to be in place before a view of this context loads its first page.
    register_asset_scheme(context, runtime.context().assets);
    install_downloads(runtime, context);
    if (runtime.automation()) enable_automation(runtime, context);
    return context;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& window = *static_cast<MainWindow*>(data);
    // Double and triple clicks also arrive as GDK_2BUTTON_PRESS and GDK_3BUTTON_PRESS; those are
    // skipped, since the plain press before them has been recorded already. The button, root
    // position and time are kept for "start_dragging", which runs later and has no event of its
    // own to read them from.
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        window.press_button = event->button;
        window.press_x_root = static_cast<gint>(event->x_root);
        window.press_y_root = static_cast<gint>(event->y_root);
        window.press_time = event->time;
    }
    // FALSE lets the press travel on to the web view, so the page still receives its click.
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& window = *static_cast<MainWindow*>(data);
    // new_window_state is the complete state after the change, not a difference, so each flag can
    // be overwritten without looking at changed_mask.
    window.minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    window.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    window.focused = event->new_window_state & GDK_WINDOW_STATE_FOCUSED;
    return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    // Only the commit matters: from that point the view shows the new document, while an earlier
    // stage may still fail and leave the old one in place.
    if (load_event != WEBKIT_LOAD_COMMITTED) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    runtime.main_window().committed_url = uri ? uri : "";
    // Runs on each commit, reloads included, so what the previous document left in the event state
    // does not carry over to the next.
    runtime.events().clear();
}

}  // namespace

// Builds the view first, then the window around it, then connects the handlers, and starts the
// load last so that none of them misses an early signal. A second call throws before anything has
// been created.
void create_main_window(Runtime& runtime, const config::WindowConfig& config) {
    if (runtime.has_window()) throw WindowSetupError("only one window is supported");
    WebKitWebContext* context = create_web_context(runtime);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_page_bridge(runtime, content);
    // These three are construct-only properties, so the context and the content manager must be
    // complete by now; they cannot be swapped on a finished view.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "is-controlled-by-automation", runtime.automation(), nullptr));
    // The view holds its own references to both objects.
    g_object_unref(content);
    g_object_unref(context);
    if (config.userAgent) webkit_settings_set_user_agent(webkit_web_view_get_settings(view), config.userAgent->c_str());

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_resizable(window, config.resizable);
    set_icon(window, runtime.context().default_window_icon);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    // The handlers below receive the address of this object. The destroy handler assigns a fresh
    // value into it instead of replacing it, so that address stays good.
    auto& main = runtime.main_window();
    main.window = window;
    main.view = view;
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &main);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &runtime);
    install_navigation_policy(runtime, view);
    install_page_process_watch(runtime, view);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &main);
    install_close_guard(runtime, window);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto& runtime = *static_cast<Runtime*>(data);
                         // The stored window and view are plain pointers, so they are reset before
                         // quit() runs and nothing started by it can find destroyed widgets
                         // through them.
                         runtime.main_window() = MainWindow{};
                         runtime.quit();
                     }),
                     &runtime);

    main.start_url = start_address(config.url);
    webkit_web_view_load_uri(view, main.start_url.c_str());
    // GTK remembers a maximize request made before the window is shown, so the window appears
    // maximized straight away.
    if (config.maximized) gtk_window_maximize(window);
    // The view is a child with its own visibility flag; showing the window alone would leave it
    // empty.
    if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
    if (config.focus) gtk_window_present(window);
}

CommandSet window_command_set(Runtime& runtime) {
    // Every command acts on the page's own window; a label naming any other fails.
    const auto on_window = [&runtime](auto action) {
        // The window is looked up on each call, not when the set is built, so the set may be
        // created before the window exists. A call without "label" means the caller's own window;
        // a label that differs, or is not a string, is rejected.
        return [&runtime, action](const CommandCall& call, Responder reply) {
            const auto label = call.args.find("label");
            if ((label != call.args.end() && *label != call.window_label) || !runtime.has_window()) {
                reply.reject("window not found");
                return;
            }
            reply.resolve(action(runtime.main_window()));
        };
    };
    // GTK reports sizes and positions in logical pixels, while these commands answer in physical
    // ones: a width of 800 at scale factor 2 is reported as 1600.
    const auto scale = [](MainWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); };
    const auto physical_size = [scale](MainWindow& w, int width, int height) {
        return nlohmann::json{{"width", width * scale(w)}, {"height", height * scale(w)}};
    };

    CommandSet set{"window", {}};
    auto& h = set.handlers;
    h["minimize"] = on_window([](MainWindow& w) {
        gtk_window_iconify(w.window);
        // An empty json value is null, the answer of the commands that have nothing to report.
        return nlohmann::json();
    });
    h["toggle_maximize"] = on_window([](MainWindow& w) {
        if (gtk_window_is_maximized(w.window))
            gtk_window_unmaximize(w.window);
        else
            gtk_window_maximize(w.window);
        return nlohmann::json();
    });
    h["internal_toggle_maximize"] = h["toggle_maximize"];
    h["is_maximized"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_window_is_maximized(w.window))); });
    // GTK 3 has no getter for the iconified state, so this answers from what on_window_state last
    // recorded.
    h["is_minimized"] = on_window([](MainWindow& w) { return nlohmann::json(w.minimized); });
    h["is_focused"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_window_is_active(w.window))); });
    h["is_visible"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_widget_is_visible(GTK_WIDGET(w.window)))); });
    h["is_decorated"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_window_get_decorated(w.window))); });
    h["is_resizable"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_window_get_resizable(w.window))); });
    h["is_fullscreen"] = on_window([](MainWindow& w) {
        // The GdkWindow exists only once the window is realized; before that the answer is false.
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
        return nlohmann::json(gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN));
    });
    h["is_enabled"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_widget_get_sensitive(GTK_WIDGET(w.window)))); });
    h["is_closable"] = on_window([](MainWindow& w) { return nlohmann::json(bool(gtk_window_get_deletable(w.window))); });
    // Looked up once and kept as a pointer into the configuration, so the window list must not be
    // changed or moved while these handlers exist. Should several entries carry the label "main",
    // the last one counts; with none, both commands below answer false.
    const config::WindowConfig* main_config = nullptr;
    for (const auto& window : runtime.context().config.windows)
        if (window.label == "main") main_config = &window;
    h["is_maximizable"] = on_window([main_config](MainWindow&) { return nlohmann::json(main_config && main_config->maximizable); });
    h["is_minimizable"] = on_window([main_config](MainWindow&) { return nlohmann::json(main_config && main_config->minimizable); });
    h["title"] = on_window([](MainWindow& w) { return nlohmann::json(gtk_window_get_title(w.window)); });
    h["scale_factor"] = on_window([scale](MainWindow& w) { return nlohmann::json(scale(w)); });
    h["inner_size"] = on_window([physical_size](MainWindow& w) {
        GtkWidget* view = GTK_WIDGET(w.view);
        return physical_size(w, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view));
    });
    h["outer_size"] = on_window([physical_size](MainWindow& w) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        return physical_size(w, width, height);
    });
    h["outer_position"] = on_window([scale](MainWindow& w) {
        int x = 0, y = 0;
        gtk_window_get_position(w.window, &x, &y);
        return nlohmann::json{{"x", x * scale(w)}, {"y", y * scale(w)}};
    });
    h["inner_position"] = on_window([scale](MainWindow& w) {
        int x = 0, y = 0;
        // Gives the view's top left corner in root coordinates. A view that is not realized leaves
        // both at 0.
        if (GdkWindow* content = gtk_widget_get_window(GTK_WIDGET(w.view))) gdk_window_get_origin(content, &x, &y);
        return nlohmann::json{{"x", x * scale(w)}, {"y", y * scale(w)}};
    });
    h["close"] = on_window([](MainWindow& w) {
        // Asks for the close as the title bar's button does, through a delete event sent from an
        // idle callback. The command is therefore answered before the window goes.
        gtk_window_close(w.window);
        return nlohmann::json();
    });
    h["start_dragging"] = on_window([](MainWindow& w) {
        // Moves only while the press that asked for it is still held.
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk)));
        GdkModifierType state{};
        // Reads the live button state, because the command reaches this point some time after the
        // press. The recorded press_button alone is not enough: on_button_press does not clear it
        // when the button is released.
        gdk_window_get_device_position(gdk, pointer, nullptr, nullptr, &state);
        if (w.press_button && (state & GDK_BUTTON1_MASK))
            gtk_window_begin_move_drag(w.window, static_cast<gint>(w.press_button), w.press_x_root, w.press_y_root,
                                       w.press_time);
        return nlohmann::json();
    });
    return set;
}

}  // namespace platform
