/*
 * Looks up and stores the storage key in the Secret Service keyring, with one entry per data
 * folder and a time limit on every call. Each request builds a shared Call and arms a timer that
 * cancels the request and answers with a fallback. It also passes a second reference to the
 * libsecret callback. Whichever of the two fires first answers, and Answer ignores the later one.
 */
#include "platform/gtk/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "platform/gtk/gobject_ptr.h"

namespace nimbrel::platform::gtk {
namespace {

// The single string attribute, data-folder, gives each data folder its own entry; the entry with a
// null name ends the attribute list.
const SecretSchema* StorageKeySchema() {
  static const SecretSchema schema = {
      "com.vantorix.nimbrel.StorageKey",
      SECRET_SCHEMA_NONE,
      {{"data-folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// One keyring call racing its time limit; whichever ends first answers, the other is dropped.
template <typename Result>
struct Call {
  std::function<void(Result)> done;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint timer = 0;
  bool answered = false;

  // Answering removes the pending timer so that it cannot fire after the call is done, and the
  // answered flag turns any second answer into a no-op.
  void Answer(Result result) {
    if (answered) return;
    answered = true;
    if (timer != 0) {
      g_source_remove(timer);
      timer = 0;
    }
    done(std::move(result));
  }
};

template <typename Result>
using CallRef = std::shared_ptr<Call<Result>>;

// Arms the time limit; the timer holds its own reference to the call.
template <typename Result>
void ArmTimer(const CallRef<Result>& call, Result on_timeout) {
  struct TimerData {
    CallRef<Result> call;
    Result on_timeout;
  };
  // The timer data holds its own reference, so the call lives until the source is destroyed; the
  // destroy notify frees it whether the timeout fired or Answer removed the source.
  auto data = std::make_unique<TimerData>(TimerData{call, std::move(on_timeout)});
  call->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, LibsecretStore::kTimeoutMs,
      [](gpointer raw) -> gboolean {
        auto* d = static_cast<TimerData*>(raw);
        d->call->timer = 0;  // this source ends by returning G_SOURCE_REMOVE
        // After cancellation, libsecret's callback still runs with an error and frees its
        // reference, but its Answer is ignored.
        g_cancellable_cancel(d->call->cancellable.get());
        if (!d->call->answered) {
          d->call->answered = true;
          d->call->done(d->on_timeout);
        }
        return G_SOURCE_REMOVE;
      },
      data.release(), [](gpointer raw) { delete static_cast<TimerData*>(raw); });
}

}  // namespace

void LibsecretStore::Lookup(std::function<void(LookupResult)> done) {
  auto call = std::make_shared<Call<LookupResult>>();
  call->done = std::move(done);
  ArmTimer<LookupResult>(call, LookupResult{Status::kUnavailable, {}});
  secret_password_lookup(
      StorageKeySchema(), call->cancellable.get(),
      [](GObject*, GAsyncResult* result, gpointer raw) {
        // Takes back the heap CallRef passed as user data, so it is freed on return whatever the
        // outcome.
        std::unique_ptr<CallRef<LookupResult>> ref(static_cast<CallRef<LookupResult>*>(raw));
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_finish(result, &error);
        LookupResult answer;
        // An error, including cancellation by the timer, means kUnavailable; no error and no
        // secret means this folder has no entry.
        if (error != nullptr) {
          answer.status = Status::kUnavailable;
          g_error_free(error);
        } else if (secret == nullptr) {
          answer.status = Status::kMissing;
        } else {
          answer.status = Status::kFound;
          answer.secret = secret;
        }
        if (secret != nullptr) secret_password_free(secret);
        (*ref)->Answer(std::move(answer));
      },
      new CallRef<LookupResult>(call), "data-folder", data_dir_.c_str(), nullptr);
}

void LibsecretStore::Store(const std::string& secret, std::function<void(bool stored)> done) {
  auto call = std::make_shared<Call<bool>>();
  call->done = std::move(done);
  ArmTimer<bool>(call, false);
  secret_password_store(
      StorageKeySchema(), SECRET_COLLECTION_DEFAULT, "Nimbrel storage key", secret.c_str(),
      call->cancellable.get(),
      [](GObject*, GAsyncResult* result, gpointer raw) {
        std::unique_ptr<CallRef<bool>> ref(static_cast<CallRef<bool>*>(raw));
        GError* error = nullptr;
        const bool stored = secret_password_store_finish(result, &error) != FALSE;
        if (error != nullptr) g_error_free(error);
        (*ref)->Answer(stored);
      },
      new CallRef<bool>(call), "data-folder", data_dir_.c_str(), nullptr);
}

}  // namespace nimbrel::platform::gtk
