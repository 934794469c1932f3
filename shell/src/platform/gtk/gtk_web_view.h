#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/application.h"
#include "platform/gtk/gobject_ptr.h"

namespace nimbrel::platform::gtk {

// The WebKitGTK view with its own web context: persistent storage in the data folder, the
// application scheme, the document-start script, the host message channel and the lock-down of
// permissions, new windows and redirects.
class GtkShellWebView : public WebView {
 public:
  GtkShellWebView(const AppSpec& spec, const AppServices& services);
  ~GtkShellWebView() override;
  GtkShellWebView(const GtkShellWebView&) = delete;
  GtkShellWebView& operator=(const GtkShellWebView&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }

  // Called when the page or a WebDriver session asks to close the view.
  void SetCloseHandler(std::function<void()> handler) { on_close_ = std::move(handler); }
  void ShowInspector();

  // Under automation only: makes the extra views a WebDriver session asks for (new windows, and
  // popups of pages it drives). `related` is the opener, or nullptr.
  using ViewFactory = std::function<WebKitWebView*(WebKitWebView* related)>;
  void SetAutomationViewFactory(ViewFactory factory) { view_factory_ = std::move(factory); }
  WebKitWebContext* context() const { return context_.get(); }

  void LoadUri(const std::string& uri) override;
  std::string Uri() const override;
  void ExecuteEditCommand(EditCommand command) override;
  void RunScript(const std::string& script) override;
  // Under automation only: ends the content process the way a crash would, so that recovery can
  // be tested (see GtkShellApplication::Run).
  void CrashContentProcess();

 private:
  static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static void OnSandboxSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean OnBridgeMessage(WebKitUserContentManager* manager, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void OnClose(WebKitWebView* view, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnTlsError(WebKitWebView* view, const char* failing_uri,
                             GTlsCertificate* certificate, GTlsCertificateFlags errors,
                             gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void OnAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer self);
  static WebKitWebView* OnAutomationCreateWebView(WebKitAutomationSession* session, gpointer self);

  bool IsTrusted(const char* uri) const;
  gboolean Apply(WebKitWebView* view, WebKitPolicyDecision* decision,
                 const NavigationRequest& request);

  AppSpec spec_;
  AppServices services_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GObjectPtr<WebKitWebView> view_;
  std::function<void()> on_close_;
  ViewFactory view_factory_;
  bool main_view_handed_out_ = false;
  // Between a main-frame load's start and its commit (see NavigationRequest::main_frame_loading).
  bool main_frame_loading_ = false;
  // The document the main frame shows, as of its last commit.
  std::string committed_uri_;
  // The next termination by API is the test-only stand-in for a crash.
  bool simulating_crash_ = false;
  // Reloading after a crash; the next commit says the page is back.
  bool recovering_from_crash_ = false;
};

}  // namespace nimbrel::platform::gtk
