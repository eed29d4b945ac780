// SystemAPIDeviceInformationRetriever: what the session open needs to know
// of one device from the system configuration: its 16-byte identifier (the
// input of the session's resource id), two numeric properties and a flag.
//
// getDeviceInformation(name, status), with the status rule (nothing happens
// when the status holds an error):
// - no device found (also without the library): 0xBFFA0060 with the name
//   as "kUsageTypeInvalidIdentifier" and "Original error: <code>", the
//   library's code, as elaboration; a failed search passes its code on; a
//   framework that did not start gives its stored status (-52003);
// - identifier: 0x1022000 when present and not all zero; otherwise, when
//   0x1002000 is 1, built from 0x1018000 (bytes 0..3), 0x1019000 (4..7) and
//   0x101A000 (10..13), little-endian, the other bytes zero; when 0x1002000
//   is missing or not 1, -52003; a failed read passes its code on;
// - property: 0x103E000, or 0x1005000 when the first is missing;
// - flag: 0x1009000 equal to 1; a missing 0x1009000 gives false (the
//   default); any other failed read fails the lookup;
// - second property: 0x1007000 (unsigned 32 bits).
// On failure the answer is all zero. The bag is released before returning.
// Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors/Status.h"
#include "session/SysAPIFrameworkLoader.h"
#include "session/SysAPIPropertyBagRetriever.h"

namespace hsdig {

inline constexpr uint32_t kPropertyIdentifier = 0x1022000;
inline constexpr uint32_t kPropertyIdentifierParts = 0x1002000;
inline constexpr uint32_t kPropertyIdentifierLow = 0x1018000;
inline constexpr uint32_t kPropertyIdentifierMiddle = 0x1019000;
inline constexpr uint32_t kPropertyIdentifierHigh = 0x101A000;
inline constexpr uint32_t kPropertyDeviceNumber = 0x103E000;
inline constexpr uint32_t kPropertyDeviceNumberOld = 0x1005000;
inline constexpr uint32_t kPropertyDeviceValue = 0x1007000;
inline constexpr uint32_t kPropertyDeviceFlag = 0x1009000;
inline constexpr uint32_t kPropertyDebugEnabled = 0x10001000;
inline constexpr uint32_t kPropertyDebugSetting = 0x10002000;
inline constexpr uint32_t kPropertyDebugThird = 0x10003000;
// The 0x1009000 flag when the device does not give it.
inline constexpr bool kDefaultDeviceFlag = false;

struct DeviceInformation {
  DeviceIdentifier identifier{};
  uint32_t number = 0;
  bool flag = kDefaultDeviceFlag;
  uint32_t value = 0;
};

class DeviceInformationRetrieverInterface {
 public:
  virtual ~DeviceInformationRetrieverInterface() = default;
  virtual DeviceInformation getDeviceInformation(const std::string& resourceName,
                                                 Status& status) = 0;
};

class SystemAPIDeviceInformationRetriever : public DeviceInformationRetrieverInterface {
 public:
  explicit SystemAPIDeviceInformationRetriever(
      SysAPIFrameworkLoader& loader = SysAPIFrameworkLoader::process())
      : loader_(loader) {}
  DeviceInformation getDeviceInformation(const std::string& resourceName, Status& status) override;

 private:
  SysAPIFrameworkLoader& loader_;  // holds the framework path
};

// The debug-session settings of a device: enabled, the 0x10002000 setting
// (equal to 1) and the third setting; a device without "enabled" has all
// three false, and the other two are read only when it is enabled.
struct DebugSessionSettings {
  bool enabled = false;
  bool setting = false;
  bool third = false;
  bool operator==(const DebugSessionSettings&) const = default;
};

// The settings shared by all `devices` of one session (none: all false).
// Throws Exception 0xBFFA0060 for an unknown device, and 0xBFFA8BF0 naming
// the first differing device and then the first device (two
// "kUsageTypeDevice" usages) when they differ; a failed read throws its code.
DebugSessionSettings getDebugSessionSettings(const std::vector<std::string>& devices,
                                             SysAPIPropertyBagRetrieverInterface& retriever);

}  // namespace hsdig
