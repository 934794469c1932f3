/*
 * Declares the Platform backend built on GTK 3 and WebKitGTK, whose factories return the GTK
 * application, a GIO-backed URL opener and a libsecret store, and whose queries report display,
 * engine and language details.
 */
#pragma once

#include "platform/application.h"

namespace nimbrel::platform::gtk {

// GTK 3 + WebKitGTK backend.
class GtkPlatform : public Platform {
 public:
  std::optional<std::string> DisplayProblem() override;
  std::unique_ptr<Application> CreateApplication(const std::string& app_id, bool unique) override;
  std::unique_ptr<UrlOpener> CreateUrlOpener() override;
  std::unique_ptr<SecretStore> CreateSecretStore(const std::string& data_dir) override;
  std::string BridgePostExpression(const std::string& name) override;
  WebEngineInfo WebEngine() override;
  std::vector<std::string> DesktopLanguageNames() override;
};

}  // namespace nimbrel::platform::gtk
