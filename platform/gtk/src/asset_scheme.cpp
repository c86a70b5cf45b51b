// The scheme app://localhost/: every request decompresses its asset anew from
// the embedded table, with the fallback order of resolve_request.
#include <libsoup/soup.h>

#include "platform/access_check.hpp"
#include "platform/content_type.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& assets = *static_cast<const config::EmbeddedAssetTable*>(data);
    // The path goes to the lookup as sent: it decodes it once, and an address
    // that decodes to no asset gets the start page.
    const auto path = local_page_path(webkit_uri_scheme_request_get_uri(request));
    const auto asset = path ? config::resolve_request(assets, *path) : std::nullopt;
    if (!asset) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const std::string type = content_type_for(asset->key);
    auto* bytes = new std::string(std::move(asset->bytes));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {});
    // The stream does not own the bytes: free them with it.
    g_object_set_data_full(G_OBJECT(stream), "bytes", bytes, [](gpointer p) { delete static_cast<std::string*>(p); });

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    // Pages and the solver's worker each take the policy from their own response.
    if (!assets.content_security_policy.empty()) {
        const std::string policy(assets.content_security_policy);
        soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const config::EmbeddedAssetTable& assets) {
    const std::string scheme(local_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request,
                                           const_cast<config::EmbeddedAssetTable*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace platform
