// The one registry through which a lower layer uses work of a higher one.
//
// The lower layer declares what it needs as an interface derived from
// Provider, with a placeholder beside it: a null object that does the plain
// nothing its interface documents (nothing to read, no window, the value it
// was handed kept), so the lower layer runs and is testable on its own. A
// placeholder is never a build of the module that provides the interface.
// The traits name both:
//
//   class UndoProvider : public Provider { ... };
//   class PlaceholderUndoProvider final : public UndoProvider { ... };
//   SQ5_PROVIDER(UndoProvider, PlaceholderUndoProvider, "undo");  // in namespace sq5
//
// The lower layer calls Provided<UndoProvider>(). The higher module keeps
// its implementation alive (a static, or a member of the window that
// provides it), installs it at start-up with
// InstallProvider<UndoProvider>(impl) and calls UninstallProvider before it
// goes, which puts the placeholder back. Tests install doubles the same way
// and put everything back with ResetProviders().
//
// What only tells that something changed is not a provider: it is a notice
// (app/notifications.h). Questions to the user go to the user host
// (app/user_host.h).
#pragma once

#include <string>
#include <type_traits>
#include <vector>

namespace sq5 {

// Common base of the provided interfaces: whether this one is a placeholder.
class Provider {
 public:
  virtual ~Provider() = default;
  virtual bool IsPlaceholder() const { return false; }
};

// Specialised for every provided interface by SQ5_PROVIDER.
template <class Interface>
struct ProviderTraits;

// Used inside namespace sq5.
#define SQ5_PROVIDER(Interface, PlaceholderType, displayName) \
  template <>                                                 \
  struct ProviderTraits<Interface> {                          \
    using Placeholder = PlaceholderType;                      \
    static constexpr const char* kName = displayName;         \
  }

namespace provider_detail {

// A slot enters the list of slots when it is first used, so that
// ResetProviders and PlaceholderProviders reach every slot in use.
class SlotBase {
 public:
  explicit SlotBase(const char* name);
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;
  virtual void Reset() = 0;
  virtual bool HoldsPlaceholder() const = 0;
  const char* name() const { return name_; }

 protected:
  ~SlotBase() = default;

 private:
  const char* name_;
};

template <class Interface>
class Slot final : public SlotBase {
 public:
  using Placeholder = typename ProviderTraits<Interface>::Placeholder;
  Slot() : SlotBase(ProviderTraits<Interface>::kName) {}

  Interface& get() { return installed_ != nullptr ? *installed_ : placeholder_; }
  void Install(Interface& provider) { installed_ = &provider; }
  // Back to the placeholder, when `provider` is still the installed one.
  void Uninstall(const Interface& provider) {
    if (installed_ == &provider) installed_ = nullptr;
  }
  // Back to a fresh placeholder (the values it keeps at their start).
  void Reset() override {
    installed_ = nullptr;
    placeholder_ = Placeholder{};
  }
  bool HoldsPlaceholder() const override {
    return installed_ == nullptr || installed_->IsPlaceholder();
  }

 private:
  Interface* installed_ = nullptr;
  Placeholder placeholder_;
};

template <class Interface>
Slot<Interface>& SlotOf() {
  static_assert(std::is_base_of_v<Provider, Interface>, "a provided interface derives from Provider");
  static Slot<Interface> slot;
  return slot;
}

}  // namespace provider_detail

// The installed provider of the interface, else its placeholder.
template <class Interface>
Interface& Provided() {
  return provider_detail::SlotOf<Interface>().get();
}

// The interface is always named: InstallProvider<UndoProvider>(impl).
template <class Interface>
void InstallProvider(std::type_identity_t<Interface>& provider) {
  provider_detail::SlotOf<Interface>().Install(provider);
}
template <class Interface>
void UninstallProvider(const std::type_identity_t<Interface>& provider) {
  provider_detail::SlotOf<Interface>().Uninstall(provider);
}
// Whether the interface still holds its placeholder.
template <class Interface>
bool HoldsPlaceholder() {
  return provider_detail::SlotOf<Interface>().HoldsPlaceholder();
}

// The interface back to a fresh placeholder.
template <class Interface>
void ResetProvider() {
  provider_detail::SlotOf<Interface>().Reset();
}

// Every slot used so far back to a fresh placeholder (tests, a new start).
void ResetProviders();
// Names of the slots used so far that hold their placeholder, sorted.
std::vector<std::string> PlaceholderProviders();

}  // namespace sq5
