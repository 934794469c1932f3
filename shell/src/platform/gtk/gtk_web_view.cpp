#include "platform/gtk/gtk_web_view.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace nimbrel::platform::gtk {
namespace {

struct PendingLoad {
  GObjectPtr<WebKitWebView> view;
  std::string uri;
};

gboolean LoadLater(gpointer data) {
  std::unique_ptr<PendingLoad> load(static_cast<PendingLoad*>(data));
  webkit_web_view_load_uri(load->view.get(), load->uri.c_str());
  return G_SOURCE_REMOVE;
}

// The GBytes holds one reference to the body until the engine is done with it.
void FreeBody(gpointer body) { std::unique_ptr<AssetBytes> owned(static_cast<AssetBytes*>(body)); }

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

}  // namespace

GtkShellWebView::GtkShellWebView(const AppSpec& spec, const AppServices& services)
    : spec_(spec), services_(services) {
  const std::string data_dir = spec.data_dir + "/webkit";
  const std::string cache_dir = spec.data_dir + "/cache";
  data_manager_.reset(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                   "base-cache-directory", cache_dir.c_str(), nullptr)));
  // A certificate that does not verify fails the load, whatever the page or the identity provider
  // would prefer; nobody is asked to accept it.
  webkit_website_data_manager_set_tls_errors_policy(data_manager_.get(),
                                                    WEBKIT_TLS_ERRORS_POLICY_FAIL);
  context_.reset(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  // The engine reads the process locale, which is "C" wherever the desktop's locale has not been
  // generated; the desktop's own list keeps "Same as device" right.
  if (!spec.preferred_languages.empty()) {
    std::vector<const char*> languages;
    for (const auto& tag : spec.preferred_languages) languages.push_back(tag.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_.get(), languages.data());
  }
  // Keyed by the origin of each document: ours may show notifications without asking first, any
  // other starts at "default" and must ask (see OnPermissionRequest).
  GList* notification_origins = nullptr;
  for (const auto& origin : spec.notification_origins) {
    notification_origins =
        g_list_prepend(notification_origins, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(context_.get(), notification_origins,
                                                         nullptr);
  g_list_free_full(notification_origins,
                   reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  // Without this, sessions of sites the client talks to would not survive a restart.
  const std::string cookies = data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_web_context_get_cookie_manager(context_.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  webkit_web_context_register_uri_scheme(context_.get(), spec.scheme.c_str(), OnSchemeRequest, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, spec.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, spec.scheme.c_str());
  if (!spec.sandbox_scheme.empty() && services_.sandbox_pages != nullptr) {
    webkit_web_context_register_uri_scheme(context_.get(), spec.sandbox_scheme.c_str(),
                                           OnSandboxSchemeRequest, this, nullptr);
    // Secure, so that the app's secure page may frame it; not CORS-enabled: nothing of the app
    // fetches from it.
    webkit_security_manager_register_uri_scheme_as_secure(security, spec.sandbox_scheme.c_str());
  }

  if (spec.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(OnAutomationStarted), this);
  }

  content_manager_.reset(webkit_user_content_manager_new());
  const std::string allow = spec.trusted_origin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(spec.user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_manager_.get(), spec.bridge_name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + spec.bridge_name;
  g_signal_connect(content_manager_.get(), signal.c_str(), G_CALLBACK(OnBridgeMessage), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, spec.developer_extras);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  view_.reset(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                           "user-content-manager", content_manager_.get(),
                                           "settings", settings, "is-controlled-by-automation",
                                           spec.automation ? TRUE : FALSE, nullptr)));
  g_object_ref_sink(view_.get());
  g_object_unref(settings);

  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(OnPermissionRequest), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_.get(), "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_.get(), "load-failed-with-tls-errors", G_CALLBACK(OnTlsError), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

GtkShellWebView::~GtkShellWebView() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  g_signal_handlers_disconnect_by_data(context_.get(), this);
}

void GtkShellWebView::ShowInspector() {
  webkit_web_inspector_show(webkit_web_view_get_inspector(view_.get()));
}

void GtkShellWebView::LoadUri(const std::string& uri) {
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

std::string GtkShellWebView::Uri() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr ? uri : "";
}

void GtkShellWebView::ExecuteEditCommand(EditCommand command) {
  const char* name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
  switch (command) {
    case EditCommand::kUndo:
      name = WEBKIT_EDITING_COMMAND_UNDO;
      break;
    case EditCommand::kRedo:
      name = WEBKIT_EDITING_COMMAND_REDO;
      break;
    case EditCommand::kCut:
      name = WEBKIT_EDITING_COMMAND_CUT;
      break;
    case EditCommand::kCopy:
      name = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case EditCommand::kPaste:
      name = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case EditCommand::kSelectAll:
      name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
      break;
  }
  webkit_web_view_execute_editing_command(view_.get(), name);
}

void GtkShellWebView::RunScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkShellWebView::CrashContentProcess() {
  simulating_crash_ = true;
  webkit_web_view_terminate_web_process(view_.get());
}

void GtkShellWebView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
    case WEBKIT_LOAD_REDIRECTED:
      self->main_frame_loading_ = true;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      self->main_frame_loading_ = false;
      if (std::exchange(self->recovering_from_crash_, false)) {
        std::cerr << "nimbrel: the page is back after the crash\n";
      }
      const char* uri = webkit_web_view_get_uri(view);
      self->committed_uri_ = uri != nullptr ? uri : "";
      if (self->services_.on_page_changed) self->services_.on_page_changed();
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      self->main_frame_loading_ = false;
      break;
  }
}

gboolean GtkShellWebView::OnTlsError(WebKitWebView*, const char* failing_uri, GTlsCertificate*,
                                     GTlsCertificateFlags errors, gpointer) {
  // The policy already failed the load; say why where a user or a report can see it. The host is
  // enough to tell which server; the rest of the address may carry personal data.
  GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  std::cerr << "nimbrel: refused "
            << (uri != nullptr && g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "a page")
            << ": its TLS certificate does not verify (flags 0x" << std::hex
            << static_cast<unsigned>(errors) << std::dec << ")\n";
  if (uri != nullptr) g_uri_unref(uri);
  // Not handled: the load fails and the view says so.
  return FALSE;
}

namespace {

// Whether `uri` is `origin` itself or a path, query or fragment under it.
bool IsUnderOrigin(const char* uri, std::string_view origin) {
  if (uri == nullptr || origin.empty()) return false;
  const std::string_view text(uri);
  if (!text.starts_with(origin)) return false;
  const std::string_view rest = text.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

bool GtkShellWebView::IsTrusted(const char* uri) const {
  return IsUnderOrigin(uri, spec_.trusted_origin);
}

namespace {

void FinishSchemeRequest(WebKitURISchemeRequest* request, std::string_view origin,
                         SchemeHandler& handler) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the one origin is served; another host under the scheme would be a second origin with
  // its own storage.
  if (!IsUnderOrigin(uri, origin)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string_view target = std::string_view(uri).substr(origin.size());
  SchemeResponse answer = handler.Handle(target);

  if (!answer.body) answer.body = std::make_shared<const std::vector<std::uint8_t>>();
  const gsize size = answer.body->size();
  const void* bytes_data = answer.body->data();
  GBytes* bytes = g_bytes_new_with_free_func(bytes_data, size, FreeBody,
                                             std::make_unique<AssetBytes>(answer.body).release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        ReasonPhrase(answer.status));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  // fetch() reads the type from the headers, not from the response's content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void GtkShellWebView::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  FinishSchemeRequest(request, self->spec_.trusted_origin, *self->services_.scheme);
}

void GtkShellWebView::OnSandboxSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  FinishSchemeRequest(request, self->spec_.sandbox_origin, *self->services_.sandbox_pages);
}

gboolean GtkShellWebView::OnBridgeMessage(WebKitUserContentManager*, JSCValue* message,
                                          WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  GCharPtr json(jsc_value_to_json(message, 0));
  const std::string sender = self->Uri();
  webkit_script_message_reply_ref(reply);
  GObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
  auto shared_context = std::make_shared<GObjectPtr<JSCContext>>(std::move(context));
  self->services_.bridge->OnMessage(
      sender, json ? json.get() : "null", [reply, shared_context](BridgeReply answer) {
        if (answer.ok) {
          GObjectPtr<JSCValue> value(
              jsc_value_new_from_json(shared_context->get(), answer.payload.c_str()));
          webkit_script_message_reply_return_value(reply, value.get());
        } else {
          webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
        }
        webkit_script_message_reply_unref(reply);
      });
  return TRUE;
}

gboolean GtkShellWebView::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  NavigationRequest request;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    request.stage = webkit_response_policy_decision_is_main_frame_main_resource(response)
                        ? NavigationRequest::Stage::kMainFrameResponse
                        : NavigationRequest::Stage::kSubframeResponse;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    request.target = uri != nullptr ? uri : "";
    return self->Apply(view, decision, request);
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  request.stage = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                      ? NavigationRequest::Stage::kNewWindow
                      : NavigationRequest::Stage::kAction;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.target = uri != nullptr ? uri : "";
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      request.trigger = NavigationRequest::Trigger::kLinkClick;
      break;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      request.trigger = NavigationRequest::Trigger::kFormSubmission;
      break;
    default:
      request.trigger = NavigationRequest::Trigger::kOther;
      break;
  }
  request.user_gesture = webkit_navigation_action_is_user_gesture(action);
  request.redirect = webkit_navigation_action_is_redirect(action);
  request.main_frame_loading = self->main_frame_loading_;
  return self->Apply(view, decision, request);
}

gboolean GtkShellWebView::Apply(WebKitWebView* view, WebKitPolicyDecision* decision,
                                const NavigationRequest& request) {
  // Under automation the driver's own navigations (a blank first page, test pages) must work.
  if (!services_.navigation) return FALSE;
  switch (services_.navigation(request)) {
    case NavigationVerdict::kAllow:
      return FALSE;
    case NavigationVerdict::kRefuse:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case NavigationVerdict::kOpenExternally:
      webkit_policy_decision_ignore(decision);
      if (services_.open_externally) services_.open_externally(request.target);
      return TRUE;
    case NavigationVerdict::kLoadInView: {
      // WebKit refuses an HTTP redirect to a non-HTTP scheme, which is exactly how the identity
      // provider returns to the app. Load the target ourselves, outside this signal.
      webkit_policy_decision_ignore(decision);
      auto load = std::make_unique<PendingLoad>();
      load->view.reset(WEBKIT_WEB_VIEW(g_object_ref(view)));
      load->uri = request.target;
      g_idle_add(LoadLater, load.release());
      return TRUE;
    }
  }
  return FALSE;
}

gboolean GtkShellWebView::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                              gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  PermissionKind kind = PermissionKind::kOther;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::kNotifications;
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::kGeolocation;
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::kDeviceInfo;
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) {
      kind = PermissionKind::kDisplayCapture;
    } else if (webkit_user_media_permission_is_for_video_device(media)) {
      kind = PermissionKind::kCamera;  // a camera request may also ask for the microphone
    } else if (webkit_user_media_permission_is_for_audio_device(media)) {
      kind = PermissionKind::kMicrophone;
    }
  }
  // WebKitGTK does not name the document that asks. Documents of other origins cannot get into
  // our page (the navigation policy keeps frames to our own origin and inline content), sandboxed
  // frames of an opaque origin are refused by the engine before they get here, and media need the
  // top document's delegation, which ours never gives. What is left to judge is the document the
  // main frame shows, as committed: not an address the view is still on its way to.
  const std::string& requester = self->committed_uri_;
  const bool granted = self->services_.permission && self->services_.permission(kind, requester);
  if (granted) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

GtkWidget* GtkShellWebView::OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  // The app has exactly one window; outside links are opened by the host. Only a driven session
  // gets popups, so that tests of them behave as in a browser.
  if (!self->spec_.automation || !self->view_factory_) return nullptr;
  return GTK_WIDGET(self->view_factory_(view));
}

void GtkShellWebView::OnClose(WebKitWebView*, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  if (self->on_close_) self->on_close_();
}

void GtkShellWebView::OnWebProcessTerminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API &&
      !std::exchange(self->simulating_crash_, false)) {
    return;
  }
  std::cerr << "nimbrel: the web content process "
            << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                   : "crashed")
            << "\n";
  // A blank window helps nobody: reload, unless the page keeps crashing it.
  if (self->services_.reload_after_crash && self->services_.reload_after_crash()) {
    self->recovering_from_crash_ = true;
    webkit_web_view_reload(view);
  }
}

void GtkShellWebView::OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                          gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->spec_.automation_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(self->spec_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(OnAutomationCreateWebView), self);
}

WebKitWebView* GtkShellWebView::OnAutomationCreateWebView(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<GtkShellWebView*>(data);
  // The session's first browsing context is the app's own window; later ones are new windows.
  if (!self->main_view_handed_out_ || !self->view_factory_) {
    self->main_view_handed_out_ = true;
    return self->view_.get();
  }
  return self->view_factory_(nullptr);
}

}  // namespace nimbrel::platform::gtk
