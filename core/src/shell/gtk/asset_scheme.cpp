/*
 * Connects WebKitGTK's custom URI scheme to an AssetServer. Once the scheme is registered, WebKit
 * calls on_request for each request to it; that checks the origin, asks the server for the path
 * and finishes the request with either a response or an error.
 */
#include "shell/gtk/asset_scheme.h"

#include <string>

#include <libsoup/soup.h>

#include "shell/app_origin.h"
#include "shell/asset_server.h"

namespace qv::shell::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void respond(WebKitURISchemeRequest* request, AssetResponse response) {
  // The stream may be read after this function returns, so the body moves to the heap. The GBytes
  // owns it from here and deletes the string when its last reference goes, which avoids copying
  // the file.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, 200, nullptr);
  // Content-Type must be among these headers too: without it a style sheet is refused.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The C calls need a terminated string, which a string_view does not promise.
  const std::string type(response.content_type);
  soup_message_headers_set_content_type(headers, type.c_str(), nullptr);
  if (!response.content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                response.content_security_policy.c_str());
  }
  // This call takes ownership of headers, so they are not released below, unlike answer, stream
  // and bytes, whose local references are dropped.
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_response_set_content_type(answer, type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& server = *static_cast<const AssetServer*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri.starts_with(kAppOrigin) ||
      (uri.size() > kAppOrigin.size() && uri[kAppOrigin.size()] != '/')) {
    fail(request, "unknown application address " + std::string(uri));
    return;
  }
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  auto response = server.serve(path != nullptr ? path : "/");
  if (!response) {
    fail(request, response.error());
    return;
  }
  respond(request, std::move(response).value());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetServer& server) {
  const std::string scheme(kAppScheme);
  // The context gets a bare pointer and no destroy callback, so the server must outlive its use of
  // the scheme. The const_cast only satisfies gpointer; on_request casts back to const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request,
                                         const_cast<AssetServer*>(&server), nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
  // Secure makes WebKit treat the scheme like https; CORS-enabled lets pages make CORS requests to
  // it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qv::shell::gtk
