// Host calls as a page could post them. The first byte picks what the rest feeds:
//   0: a whole message through the router (origin check passed, token "t", every operation with
//      fakes behind it);
//   1: an `args` value through every argument reader;
//   2: a deep link through the structure check and the intake.
// Whatever the input, each call must be answered exactly once, and nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/bridge_args.h"
#include "lib/bridge_router.h"
#include "lib/deep_links.h"

namespace {

using namespace nimbrel;

struct NullWindow : platform::Window {
  void Present() override {}
  void Minimize() override {}
  void Maximize() override {}
  void Unmaximize() override {}
  bool IsMaximized() const override { return false; }
  void ToggleFullscreen() override {}
  void Close() override {}
  void StartDragging() override {}
};

struct NullView : platform::WebView {
  void LoadUri(const std::string&) override {}
  std::string Uri() const override { return "app://localhost/"; }
  void ExecuteEditCommand(platform::EditCommand) override {}
  void RunScript(const std::string&) override {}
};

struct NullOpener : platform::UrlOpener {
  void Open(const std::string&, std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
};

void AnsweredOnce(const std::function<void(platform::BridgeReplyFn)>& call) {
  int replies = 0;
  call([&replies](platform::BridgeReply) { ++replies; });
  if (replies != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      NullOpener opener;
      NullWindow window;
      NullView view;
      DeepLinkIntake links({"nimbrel://settings/connectors"});
      links.SetEmitter([](const std::vector<std::string>&) { return true; });
      BridgeServices services;
      services.url_opener = &opener;
      services.deep_links = &links;
      services.engine_name = "Engine";
      services.engine_version = "1.2.3";
      BridgeRouter router("t", services);
      router.SetMainWindow(&window, &view);
      AnsweredOnce([&](platform::BridgeReplyFn reply) {
        router.OnMessage("app://localhost/", rest, std::move(reply));
      });
      break;
    }
    case 1: {
      const std::string message = "{\"op\":\"x\",\"args\":" + std::string(rest) + "}";
      const auto call = HostCall::Decode(message);
      if (!call) break;
      for (ArgsReader read : {ReadNoArgs, ReadOpenUrlArgs}) {
        OpArgs args;
        std::string error;
        if (!read("x", call->args(), args, error) && error.empty()) std::abort();
      }
      break;
    }
    case 2: {
      const std::string link(rest);
      const bool accepted = !DeepLinkProblem(link).has_value();
      if (accepted && link.size() > kMaxDeepLinkLength) std::abort();
      break;
    }
  }
  return 0;
}
