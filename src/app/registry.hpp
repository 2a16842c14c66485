#pragma once
// The command boundary: a registry of named commands, the decoding of their
// arguments and the dispatch of one call to one reply.
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "records/record.hpp"

namespace pos {

// A failure whose text goes to the caller unchanged (argument errors, and any
// business error a command prefers to throw from deep inside its work).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments of one call. get<T>(key) decodes the camelCase member `key`
// as T (scalars, std::optional<X>, std::vector<X>, records, json); a missing
// or malformed member throws CommandError with the boundary's exact text.
// Decode every argument, in declared order, before checking anything else.
class Args {
 public:
  Args(std::string_view command, const json& payload) : command_(command), payload_(payload) {}

  template <class T>
  T get(std::string_view key) const {
    const json* v = member(key);
    if (!v) {
      if constexpr (rec::is_optional<T>::value) {
        return std::nullopt;
      } else {
        throw CommandError(frame(key, "command " + command_ + " missing required key " + std::string(key)));
      }
    }
    try {
      return rec::read<T>(*v);
    } catch (const rec::ReadError& e) {
      throw CommandError(frame(key, e.what()));
    }
  }

  const std::string& command() const { return command_; }
  const json& payload() const { return payload_; }

 private:
  const json* member(std::string_view key) const;
  std::string frame(std::string_view key, const std::string& reason) const {
    return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
  }

  std::string command_;
  const json& payload_;
};

using Handler = std::function<Result<json>(Context&, const Args&)>;

// Whether a command runs on the calling thread or as a task of its own that
// replies later (commands that wait on outside services).
enum class Modo { Sync, Async };

class CommandRegistry {
 public:
  // Adds a command under its exact name; a name added twice is a programming error.
  void add(std::string name, Handler h, Modo modo = Modo::Sync);
  bool has(std::string_view name) const;
  const std::vector<std::string>& names() const { return order_; }
  Modo modo(std::string_view name) const;

  // Runs one call and hands its one reply to `reply`: synchronously for a sync
  // command, from a worker thread for an async one. Unknown names answer
  // "Command <name> not found". Never throws; the database stays usable after
  // a failing command (its transaction rolls back, its lock is released).
  void dispatch(Context& ctx, const std::string& name, const json& payload,
                std::function<void(Result<json>)> reply) const;

  // Convenience for tests and callers that can wait: dispatch and wait for the reply.
  Result<json> invoke(Context& ctx, const std::string& name, const json& payload = json::object()) const;

 private:
  struct Entry {
    Handler handler;
    Modo modo;
  };
  std::unordered_map<std::string, Entry> map_;
  std::vector<std::string> order_;
};

// Runs a handler, turning every exception into an error text.
Result<json> run_guarded(const Handler& h, Context& ctx, const std::string& name, const json& payload);

// Every area adds its commands here (src/app/areas.cpp).
void register_all(CommandRegistry& reg);

}  // namespace pos
