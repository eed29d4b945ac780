/*
 * Reads one device's information and its debug-session settings from property bags.
 * getDeviceInformation() builds a retriever on each call, searches by name and passes the chosen
 * bag to readDevice(). readDevice() fills the identifier, number, flag and value in that order and
 * stops at the first failed read. Those failures go into the caller's Status and are not thrown.
 * getDebugSessionSettings() reads each device's bag with readSettings() and throws on an unknown
 * device, a failed read or differing settings.
 */
#include "session/SystemAPIDeviceInformationRetriever.h"

#include <algorithm>

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"

namespace hsdig {
namespace {

void notFound(Status& status, const std::string& name, cvsysStatus code, const std::string& why) {
  // When set() reports it did not store the code, no description is added.
  if (!status.set(status::kUnknownResourceName)) return;
  description::prepare(status);
  description::addUsage(status, "kUsageTypeInvalidIdentifier", name);
  description::addElaboration(status, "Original error: " + std::to_string(code));
  // The loader's failure text, non-empty only when the library is missing, is attached as an
  // internal-error entry.
  if (!why.empty()) description::addInternalError(status, "dlopen", 0, why);
}

void putLittleEndian(DeviceIdentifier& identifier, size_t at, uint32_t value) {
  // Example: value 0x11223344 at offset 4 writes bytes 4..7 as 0x44, 0x33, 0x22, 0x11.
  for (size_t i = 0; i < 4; ++i) identifier[at + i] = uint8_t(value >> (8 * i));
}

// The steps after the bag was found; false with the status set on failure.
bool readDevice(const SystemAPIHelperInterface& bag, DeviceInformation& info, Status& status) {
  const auto failed = [&](cvsysStatus code) {
    status.set(code);
    return false;
  };
  DeviceIdentifier identifier{};
  cvsysStatus st = bag.getIdentifier(kPropertyIdentifier, identifier);
  // An identifier that reads successfully but is all zero is handled like a missing one and
  // rebuilt from its pieces.
  const bool usable = st == CVSYS_OK && std::any_of(identifier.begin(), identifier.end(),
                                                    [](uint8_t byte) { return byte != 0; });
  if (st != CVSYS_OK && st != CVSYS_E_PROPERTY_MISSING) return failed(st);
  if (!usable) {
    uint32_t parts = 0;
    st = bag.getUInt32(kPropertyIdentifierParts, parts);
    if (st != CVSYS_OK && st != CVSYS_E_PROPERTY_MISSING) return failed(st);
    // Only a parts value of exactly 1 allows the rebuild; a missing or different value fails with
    // kInternalError.
    if (st != CVSYS_OK || parts != 1) return failed(status::kInternalError);
    // Cleared so that bytes 8, 9 and 14, 15, which no piece writes, end up zero.
    identifier = {};
    const std::pair<uint32_t, size_t> pieces[] = {
        {kPropertyIdentifierLow, 0}, {kPropertyIdentifierMiddle, 4}, {kPropertyIdentifierHigh, 10}};
    for (const auto& [id, at] : pieces) {
      uint32_t piece = 0;
      if (st = bag.getUInt32(id, piece); st != CVSYS_OK) return failed(st);
      putLittleEndian(identifier, at, piece);
    }
  }
  info.identifier = identifier;

  st = bag.getUInt32(kPropertyDeviceNumber, info.number);
  // Only a missing newer number falls back to the older property; any other failure is returned as
  // it is.
  if (st == CVSYS_E_PROPERTY_MISSING) st = bag.getUInt32(kPropertyDeviceNumberOld, info.number);
  if (st != CVSYS_OK) return failed(st);

  uint32_t flag = 0;
  st = bag.getUInt32(kPropertyDeviceFlag, flag);
  if (st == CVSYS_OK) {
    // Any value other than 1 gives false.
    info.flag = flag == 1;
  } else if (st == CVSYS_E_PROPERTY_MISSING) {
    info.flag = kDefaultDeviceFlag;
  } else {
    return failed(st);
  }

  if (st = bag.getUInt32(kPropertyDeviceValue, info.value); st != CVSYS_OK) return failed(st);
  return true;
}

DebugSessionSettings readSettings(const SystemAPIHelperInterface& bag) {
  DebugSessionSettings settings;
  cvsysStatus st = bag.getBoolean(kPropertyDebugEnabled, settings.enabled);
  // A missing enabled property yields all three fields false.
  if (st == CVSYS_E_PROPERTY_MISSING) return {};
  if (st != CVSYS_OK) throw Exception(st);
  // For a disabled device the other two are not read, so they stay false and compare equal
  // whatever the bag holds.
  if (!settings.enabled) return settings;
  uint32_t setting = 0;
  st = bag.getUInt32(kPropertyDebugSetting, setting);
  if (st != CVSYS_OK && st != CVSYS_E_PROPERTY_MISSING) throw Exception(st);
  // A missing setting, or one not equal to 1, counts as false.
  settings.setting = st == CVSYS_OK && setting == 1;
  st = bag.getBoolean(kPropertyDebugThird, settings.third);
  if (st == CVSYS_E_PROPERTY_MISSING)
    settings.third = false;
  else if (st != CVSYS_OK)
    throw Exception(st);
  return settings;
}

}  // namespace

DeviceInformation SystemAPIDeviceInformationRetriever::getDeviceInformation(
    const std::string& resourceName, Status& status) {
  if (status.isError()) return {};
  try {
    SysAPIPropertyBagRetriever retriever(loader_);
    DeviceSearch found = retriever.search(resourceName);
    // A missing library makes search() answer CVSYS_E_NOT_FOUND, so that case also takes this
    // path, with the load failure attached.
    if (found.status == CVSYS_E_NOT_FOUND || (found.status == CVSYS_OK && !found.bag)) {
      notFound(status, resourceName, found.status == CVSYS_OK ? CVSYS_E_NOT_FOUND : found.status,
               retriever.missingLibrary());
      return {};
    }
    if (found.status != CVSYS_OK) {
      status.set(found.status);
      return {};
    }
    DeviceInformation info;
    if (!readDevice(*found.bag, info, status)) return {};
    return info;
  } catch (const ExceptionBase& failure) {
    // Keeps an error already in the status; otherwise takes the thrown one, such as the
    // framework's start failure raised by the retriever's constructor.
    if (!status.isError()) status.assign(failure.status());
  } catch (const std::bad_alloc&) {
    status.set(status::kOutOfMemory);
  }
  return {};
}

DebugSessionSettings getDebugSessionSettings(const std::vector<std::string>& devices,
                                             SysAPIPropertyBagRetrieverInterface& retriever) {
  if (devices.empty()) return {};
  // The first device is the reference. getBag() throws for an unknown name, so an unknown device
  // ends the call there.
  const DebugSessionSettings first = readSettings(*retriever.getBag(devices.front()));
  for (size_t i = 1; i < devices.size(); ++i) {
    // The comparison covers all three fields. The first mismatch throws, naming that device and
    // then the first.
    if (readSettings(*retriever.getBag(devices[i])) == first) continue;
    Status status(status::kDebugSettingsDiffer);
    description::prepare(status);
    description::addUsage(status, "kUsageTypeDevice", devices[i]);
    description::addUsage(status, "kUsageTypeDevice", devices.front());
    throw Exception(status);
  }
  return first;
}

}  // namespace hsdig
