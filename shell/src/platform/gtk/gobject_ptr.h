/*
 * Smart-pointer aliases for GLib ownership: GObjectPtr drops its one reference when destroyed, and
 * GCharPtr frees memory with g_free.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace nimbrel::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

}  // namespace nimbrel::platform::gtk
