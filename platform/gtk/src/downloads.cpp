// Downloads: only the files that the app's pages offer on a click (the navigation
// policy expects them) are saved, into the user's download folder under a name of
// their own; the page learns of the outcome from kDownloadFinishedEvent. Any other
// download is cancelled.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/downloads.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

struct DownloadJob {
    Runtime& runtime;
    std::string url;
    std::string error;  // the first reason it failed
};

void fail_job(WebKitDownload* download, DownloadJob& job, std::string reason) {
    if (job.error.empty()) job.error = std::move(reason);
    webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto& job = *static_cast<DownloadJob*>(data);
    const auto folder = download_folder(g_getenv("XDG_DOWNLOAD_DIR"), g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD),
                                        g_get_home_dir());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        fail_job(download, job, "cannot create " + folder.string() + ": " + error.message());
        return TRUE;
    }
    // A name whose state cannot be read counts as taken, like a dangling link.
    const auto taken = [](const std::filesystem::path& candidate) {
        std::error_code unknown;
        return std::filesystem::symlink_status(candidate, unknown).type() != std::filesystem::file_type::not_found;
    };
    const auto path = unused_download_path(folder, download_file_name(suggested ? suggested : ""), taken);
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path.c_str());
    return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto& job = *static_cast<DownloadJob*>(data);
    if (job.error.empty()) job.error = error && error->message && *error->message ? error->message : "download failed";
}

void on_finished(WebKitDownload*, gpointer data) {
    auto& job = *static_cast<DownloadJob*>(data);
    job.runtime.events().emit(kDownloadFinishedEvent,
                              {{"url", job.url}, {"error", job.error.empty() ? nlohmann::json() : nlohmann::json(job.error)}});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    const gchar* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    auto& expected = runtime.main_window().expected_downloads;
    const auto it = std::find(expected.begin(), expected.end(), uri ? uri : "");
    if (it == expected.end()) {
        webkit_download_cancel(download);
        return;
    }
    expected.erase(it);
    auto* job = new DownloadJob{runtime, uri, {}};
    g_object_set_data_full(G_OBJECT(download), "zelbora-download", job,
                           [](gpointer p) { delete static_cast<DownloadJob*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), job);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), job);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), job);
}

}  // namespace

void install_downloads(Runtime& runtime, WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &runtime);
}

}  // namespace platform
