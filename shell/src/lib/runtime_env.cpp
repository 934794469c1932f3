#include "lib/runtime_env.h"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace nimbrel {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

std::string DescribeNode(JsonNode* node) {
  switch (json_node_get_node_type(node)) {
    case JSON_NODE_OBJECT:
      return "an object";
    case JSON_NODE_ARRAY:
      return "an array";
    case JSON_NODE_NULL:
      return "null";
    case JSON_NODE_VALUE:
      break;
  }
  switch (json_node_get_value_type(node)) {
    case G_TYPE_BOOLEAN:
      return "a boolean";
    case G_TYPE_INT64:
    case G_TYPE_DOUBLE:
      return "a number";
    default:
      return "not a string";
  }
}

}  // namespace

bool IsRuntimeEnvKey(std::string_view key) {
  return std::find(kRuntimeEnvKeys.begin(), kRuntimeEnvKeys.end(), key) != kRuntimeEnvKeys.end();
}

void ApplyEnvJson(std::string_view json_text, std::string_view source, RuntimeEnv& env) {
  const std::string where(source);
  std::unique_ptr<JsonParser, GObjectUnref> parser(json_parser_new());
  GError* raw_error = nullptr;
  if (!json_parser_load_from_data(parser.get(), json_text.data(),
                                  static_cast<gssize>(json_text.size()), &raw_error)) {
    std::unique_ptr<GError, GErrorFree> error(raw_error);
    env.problems.push_back("ignoring " + where + ": invalid JSON (" + error->message + ")");
    return;
  }
  JsonNode* root = json_parser_get_root(parser.get());
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) {
    env.problems.push_back("ignoring " + where + ": expected a JSON object of settings");
    return;
  }
  JsonObject* object = json_node_get_object(root);
  JsonObjectIter iter;
  const char* name = nullptr;
  JsonNode* member = nullptr;
  json_object_iter_init(&iter, object);
  while (json_object_iter_next(&iter, &name, &member)) {
    if (!IsRuntimeEnvKey(name)) {
      env.problems.push_back("ignoring unknown setting \"" + std::string(name) + "\" in " + where);
      continue;
    }
    if (!JSON_NODE_HOLDS_VALUE(member) || json_node_get_value_type(member) != G_TYPE_STRING) {
      env.problems.push_back("ignoring setting \"" + std::string(name) + "\" in " + where +
                             ": the value is " + DescribeNode(member) + ", expected a string");
      continue;
    }
    env.values[name] = json_node_get_string(member);
  }
}

void ApplyEnvArgument(std::string_view entry, RuntimeEnv& env) {
  const auto equals = entry.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    env.problems.push_back("ignoring --env \"" + std::string(entry) + "\": expected KEY=VALUE");
    return;
  }
  const std::string key(entry.substr(0, equals));
  if (!IsRuntimeEnvKey(key)) {
    env.problems.push_back("ignoring --env \"" + std::string(entry) + "\": unknown setting \"" +
                           key + "\"");
    return;
  }
  env.values[key] = std::string(entry.substr(equals + 1));
}

RuntimeEnv ResolveRuntimeEnv(const std::optional<std::string>& env_file,
                             const std::vector<std::string>& env_arguments) {
  RuntimeEnv env;
  if (env_file && !env_file->empty()) {
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(*env_file, ec)) in.open(*env_file, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
      env.problems.push_back("ignoring " + std::string(kEnvFileVariable) + "=" + *env_file +
                             ": the file cannot be read");
    } else {
      ApplyEnvJson(text.str(), std::string(kEnvFileVariable) + " file " + *env_file, env);
    }
  }
  for (const auto& entry : env_arguments) ApplyEnvArgument(entry, env);
  return env;
}

}  // namespace nimbrel
