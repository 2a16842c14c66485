#include "app/registry.hpp"

#include <cstdio>
#include <thread>

namespace pos {

const json* Args::member(std::string_view key) const {
  if (!payload_.is_object()) return nullptr;
  auto it = payload_.find(std::string(key));
  if (it == payload_.end()) return nullptr;
  return &*it;
}

void CommandRegistry::add(std::string name, Handler h, Modo modo) {
  if (map_.contains(name)) {
    std::fprintf(stderr, "comando registrado dos veces: %s\n", name.c_str());
    std::abort();
  }
  order_.push_back(name);
  map_.emplace(std::move(name), Entry{std::move(h), modo});
}

bool CommandRegistry::has(std::string_view name) const { return map_.contains(std::string(name)); }

Modo CommandRegistry::modo(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? Modo::Sync : it->second.modo;
}

Result<json> run_guarded(const Handler& h, Context& ctx, const std::string& name, const json& payload) {
  try {
    Args args(name, payload);
    return h(ctx, args);
  } catch (const CommandError& e) {
    return fail(e.what());
  } catch (const DbError& e) {
    return fail(e.what());
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("error interno del comando " + name);
  }
}

void CommandRegistry::dispatch(Context& ctx, const std::string& name, const json& payload,
                               std::function<void(Result<json>)> reply) const {
  auto it = map_.find(name);
  if (it == map_.end()) {
    reply(fail("Command " + name + " not found"));
    return;
  }
  const Entry& e = it->second;
  if (e.modo == Modo::Sync) {
    reply(run_guarded(e.handler, ctx, name, payload));
    return;
  }
  // The task owns copies of everything it needs: the caller is free at once.
  std::thread([h = e.handler, ctx, name, payload, reply = std::move(reply)]() mutable {
    reply(run_guarded(h, ctx, name, payload));
  }).detach();
}

Result<json> CommandRegistry::invoke(Context& ctx, const std::string& name, const json& payload) const {
  auto done = std::make_shared<std::promise<Result<json>>>();
  auto fut = done->get_future();
  dispatch(ctx, name, payload, [done](Result<json> r) { done->set_value(std::move(r)); });
  return fut.get();
}

}  // namespace pos
