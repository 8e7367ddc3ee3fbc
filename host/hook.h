#pragma once
// Hooks: functions one part calls and another part supplies. Each library installs the hooks
// it answers from its start-up function (InstallEngineHooks, InstallTargetHooks, ...); until
// then a call gives the hook's own "not built" answer, so callers never test for null.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

template <typename Signature>
class Hook;

template <typename R, typename... A>
class Hook<R(A...)> {
 public:
  using Function = R (*)(A...);

  // name: how the start-up check prints it. notBuilt: the answer while nothing is installed;
  // without one a call does nothing and gives a zero, false or null result.
  constexpr explicit Hook(const char* name, Function notBuilt = nullptr) : name_(name), notBuilt_(notBuilt) {}

  // Installs the function (nullptr takes it out again).
  Hook& operator=(Function function) {
    installed_ = function;
    return *this;
  }

  R operator()(A... args) const {
    if (installed_ != nullptr) return installed_(args...);
    if (notBuilt_ != nullptr) return notBuilt_(args...);
    if constexpr (!std::is_void_v<R>) return R{};
  }

  bool Installed() const { return installed_ != nullptr; }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  Function notBuilt_;
  Function installed_ = nullptr;
};

// The hooks nothing installed, as "Table.Member", gathered by each library's check function.
class UnsetHooks {
 public:
  // Every member of a hook table: a member left out of the list does not compile.
  template <typename Table, typename... H>
  void AddTable(const char* tableName, const Table&, const H&... hooks) {
    static_assert(sizeof(Table) == sizeof...(H) * sizeof(Hook<void()>), "list every hook of the table");
    (Add(std::string(tableName) + "." + hooks.Name(), hooks.Installed()), ...);
  }
  // A hook of its own (not in a table).
  template <typename H>
  void AddHook(const H& hook) {
    Add(hook.Name(), hook.Installed());
  }

  std::vector<std::string> names;

 private:
  void Add(std::string name, bool installed) {
    if (!installed) names.push_back(std::move(name));
  }
};

}  // namespace host
