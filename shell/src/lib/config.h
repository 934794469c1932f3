#pragma once

#include <array>
#include <string_view>

#include "platform/menu.h"
#include "platform/window.h"

// The shell's fixed configuration; nothing here changes at run time.
namespace nimbrel::config {

inline constexpr std::string_view kProductName = "Nimbrel";
inline constexpr std::string_view kVersion = "1.138.0";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 138;
inline constexpr int kVersionMicro = 0;
// Also the name of the per-user data folder, so storage survives upgrades.
inline constexpr std::string_view kIdentifier = "com.vantorix.nimbrel";
// Name reported to WebDriver; test capabilities must ask for it as browserName.
inline constexpr std::string_view kAutomationName = "nimbrel";

inline constexpr std::array<std::string_view, 2> kDeepLinkSchemes = {"nimbrel", "nimbrel-preview"};
inline constexpr std::array<std::string_view, 4> kOpenableUrlSchemes = {"mailto", "tel", "http",
                                                                        "https"};

// The client is served from this origin; it must stay stable or the client's storage is lost.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
inline constexpr std::string_view kStartUri = "app://localhost/";
inline constexpr std::string_view kBridgeName = "nimbrel";
// Agent-made HTML pages run in frames of this second origin, under a policy of their own: the
// app's policy lets no page script run, and a page of the app's origin would reach its storage.
inline constexpr std::string_view kSandboxScheme = "app-sandbox";
inline constexpr std::string_view kSandboxOrigin = "app-sandbox://localhost";
// The product logo in the embedded client build, drawn as the window's and taskbar's icon.
inline constexpr std::string_view kWindowIconAsset = "/public/assets/logo.png";

platform::WindowSpec MainWindow();
platform::MenuBar ApplicationMenu();

}  // namespace nimbrel::config
