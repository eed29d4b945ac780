// The model the machine's system configuration records for a device name,
// as an instrument's driver learns it from the hardware: a session whose
// DriverSetup names no Model is the model its device is.
#pragma once

#include <optional>
#include <string>

namespace hsdig::sim {

// The text of the model property (0x20000001) of the device named
// `resource`, when the system configuration ("libcvsysapi.so", loaded by
// name for the call) can be loaded, has exactly one such device and it
// has the property; nothing otherwise. Never throws.
std::optional<std::string> configuredModel(const std::string& resource) noexcept;

}  // namespace hsdig::sim
