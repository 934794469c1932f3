#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace nimbrel::service {

// Objects a module shares with the modules registered after it (the realtime gateway that chat
// publishes on, ...), one per type. Each running service has its own, so two services in one
// process (tests) never see each other's state.
class ModuleState {
 public:
  // Keeps `state` for the life of the service. Registering a type twice is a programming error.
  template <typename T>
  T& add(std::shared_ptr<T> state) {
    if (!state) throw std::logic_error("module state must not be null");
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)), state);
    if (!inserted) {
      throw std::logic_error(std::string("module state registered twice: ") + typeid(T).name());
    }
    return *state;
  }

  // Null when no module registered a T (e.g. the module is not part of this build).
  template <typename T>
  T* find() const {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Throws std::logic_error when no module registered a T: registration order is wrong.
  template <typename T>
  T& get() const {
    if (T* found = find<T>()) return *found;
    throw std::logic_error(std::string("no module registered state of type ") + typeid(T).name());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace nimbrel::service
