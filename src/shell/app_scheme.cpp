/*
 * Answers WebKit's requests for the scheme out of the asset table. Registration hands the table to
 * the request handler as its data pointer; the handler reduces the address to a path, looks up the
 * answer, and finishes the request with either an error or a stream over the body.
 */
#include "shell/app_scheme.hpp"

#include <string>

#include "shell/asset_request.hpp"

namespace vaskel::shell {

namespace {

void free_body(gpointer body) { delete static_cast<std::string*>(body); }

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const EmbeddedAssetTable*>(data);
  const auto path = app_request_path(webkit_uri_scheme_request_get_uri(request));
  // An address outside the app's origin yields no path and is refused without a lookup.
  auto answer = path ? respond_to_asset_request(assets, *path) : std::nullopt;
  if (!answer) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }

  // On the heap because WebKit may read the stream after this function returns. The GBytes points
  // into the string without copying it, and free_body deletes the string when the last reference
  // to the bytes goes.
  auto* body = new std::string(std::move(answer->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), free_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string content_type(answer->content_type);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  if (answer->content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                answer->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds the response, the response the stream and the stream the bytes, so these
  // calls drop only the references made here.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void serve_app_scheme(WebKitWebContext* web_context, const EmbeddedAssetTable& assets) {
  // The handler casts the pointer back to const. With no destroy callback given, the table stays
  // the caller's.
  webkit_web_context_register_uri_scheme(web_context, "vaskel", on_app_request,
                                         const_cast<EmbeddedAssetTable*>(&assets), nullptr);
  // Secure and CORS-enabled like https: some WebKit releases refuse
  // top-level loads of a custom scheme without it.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "vaskel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vaskel");
}

}  // namespace vaskel::shell
