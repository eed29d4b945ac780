// SystemAPIHelper: one property bag of the system configuration with typed
// getters. SysAPIHandle owns one reference of a system-configuration object
// and releases it when it goes.
//
// The getters answer the library's status: 0, CVSYS_E_PROPERTY_MISSING
// (0x80040371) when the bag lacks the property, or another CVSYS_* code.
// Any thread may use a helper; the library's objects are thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "sysconfig/SystemConfiguration.h"

namespace hsdig {

template <class T>
class SysAPIHandle {
 public:
  SysAPIHandle() = default;
  // Takes over the reference `object` carries.
  explicit SysAPIHandle(T* object) noexcept : object_(object) {}
  SysAPIHandle(SysAPIHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SysAPIHandle& operator=(SysAPIHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  SysAPIHandle(const SysAPIHandle&) = delete;
  SysAPIHandle& operator=(const SysAPIHandle&) = delete;
  ~SysAPIHandle() { reset(); }

  // A new reference to `object` (which stays the caller's).
  static SysAPIHandle share(T* object) noexcept {
    if (object) object->vtbl->addRef(object);
    return SysAPIHandle(object);
  }
  void reset(T* object = nullptr) noexcept {
    if (object_) object_->vtbl->release(object_);
    object_ = object;
  }
  T* get() const noexcept { return object_; }
  T** out() noexcept {
    reset();
    return &object_;
  }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

using DeviceIdentifier = std::array<uint8_t, 16>;

class SystemAPIHelperInterface {
 public:
  virtual ~SystemAPIHelperInterface() = default;
  virtual cvsysStatus getString(uint32_t id, std::string& value) const = 0;
  virtual cvsysStatus getUInt32(uint32_t id, uint32_t& value) const = 0;
  virtual cvsysStatus getInt64(uint32_t id, int64_t& value) const = 0;
  virtual cvsysStatus getBoolean(uint32_t id, bool& value) const = 0;
  virtual cvsysStatus getIdentifier(uint32_t id, DeviceIdentifier& value) const = 0;
  virtual cvsysStatus setString(uint32_t id, const std::string& value) = 0;
};

class SystemAPIHelper : public SystemAPIHelperInterface {
 public:
  explicit SystemAPIHelper(SysAPIHandle<cvsysPropertyBag> bag) noexcept : bag_(std::move(bag)) {}
  cvsysStatus getString(uint32_t id, std::string& value) const override;
  cvsysStatus getUInt32(uint32_t id, uint32_t& value) const override;
  cvsysStatus getInt64(uint32_t id, int64_t& value) const override;
  cvsysStatus getBoolean(uint32_t id, bool& value) const override;
  cvsysStatus getIdentifier(uint32_t id, DeviceIdentifier& value) const override;
  cvsysStatus setString(uint32_t id, const std::string& value) override;
  cvsysPropertyBag* bag() const noexcept { return bag_.get(); }

 private:
  SysAPIHandle<cvsysPropertyBag> bag_;
};

}  // namespace hsdig
