// SysAPIPropertyBagRetriever: finds a device's property bag in the system
// configuration by name.
//
// A search sets the name filters 0x101D000 and 0x101F000 to the name and
// searches "//localhost/" plus the framework path in mode 2 (any filter
// matches). Only results whose 0x1024000 equals 1 qualify, and at most three
// of them are examined. Of two qualifying results the one with the larger
// 0x12000000 value stays (the earlier one on a tie).
// - search(): the chosen bag and how many results qualified; the library's
//   status when the search failed, 0x80040375 when nothing qualified.
// - findBag(): exactly one qualifying result answers true and its bag, none
//   false; more than one throws Exception 0xBFFA9175 with the name as
//   "kUsageTypeRequestedDeviceName".
// - getBag(): the bag, or Exception 0xBFFA0060 with the name as
//   "kUsageTypeInvalidIdentifier".
// Without the library every search finds nothing. Construction throws the
// framework's start failure. Any thread may call.
#pragma once

#include <memory>
#include <string>

#include "session/SysAPIFrameworkLoader.h"
#include "session/SystemAPIHelper.h"

namespace hsdig {

inline constexpr uint32_t kPropertyUserName = 0x101D000;
inline constexpr uint32_t kPropertyName = 0x101F000;
inline constexpr uint32_t kPropertyIsDevice = 0x1024000;
inline constexpr uint32_t kPropertyRecordFlags = 0x12000000;
inline constexpr int32_t kSearchModeAny = CVSYS_SEARCH_ANY;
inline constexpr unsigned kMaxQualifyingResults = 3;

struct DeviceSearch {
  cvsysStatus status = CVSYS_E_NOT_FOUND;
  std::unique_ptr<SystemAPIHelperInterface> bag;
  unsigned qualifying = 0;
};

class SysAPIPropertyBagRetrieverInterface {
 public:
  virtual ~SysAPIPropertyBagRetrieverInterface() = default;
  virtual bool findBag(const std::string& name, std::unique_ptr<SystemAPIHelperInterface>& bag) = 0;
  virtual std::unique_ptr<SystemAPIHelperInterface> getBag(const std::string& name) = 0;
};

class SysAPIPropertyBagRetriever : public SysAPIPropertyBagRetrieverInterface {
 public:
  explicit SysAPIPropertyBagRetriever(
      SysAPIFrameworkLoader& loader = SysAPIFrameworkLoader::process());

  DeviceSearch search(const std::string& name) const;
  bool findBag(const std::string& name, std::unique_ptr<SystemAPIHelperInterface>& bag) override;
  std::unique_ptr<SystemAPIHelperInterface> getBag(const std::string& name) override;
  // Why there is no framework when the library is missing ("" otherwise).
  const std::string& missingLibrary() const noexcept { return missingLibrary_; }

 private:
  SysAPIHandle<cvsysFramework> framework_;  // empty without the library
  std::string path_;
  std::string missingLibrary_;
};

}  // namespace hsdig
