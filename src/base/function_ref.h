// A non-owning reference to a callable, so the hot paths can hand out views
// and callbacks without std::function's allocation. It must not outlive the
// callable it refers to: take it as a parameter, never keep it.
#pragma once

#include <type_traits>
#include <utility>

template <class Sig>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  // Implicit because it is used like a function parameter; the requires-clause
  // keeps copies and moves on the implicit constructors.
  // cppcheck-suppress noExplicitConstructor
  FunctionRef(F&& f)  // NOLINT(bugprone-forwarding-reference-overload): see above
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};
