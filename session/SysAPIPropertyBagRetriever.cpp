/*
 * Looks up device property bags by name through the shared framework. The constructor takes its
 * own framework reference from the loader and releases it when destroyed. search() filters and
 * ranks the library's results. findBag() turns that outcome into found, not found or ambiguous,
 * and getBag() turns not found into an exception.
 */
#include "session/SysAPIPropertyBagRetriever.h"

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"

namespace hsdig {

SysAPIPropertyBagRetriever::SysAPIPropertyBagRetriever(SysAPIFrameworkLoader& loader)
    : path_("//localhost/" + loader.frameworkPath()) {
  Status status;
  framework_ = loader.framework(status);
  if (status.isError()) throw Exception(status);
  // An empty handle with no error means the library could not be loaded. Its reason is kept for
  // missingLibrary(), and every later search answers nothing.
  if (!framework_) missingLibrary_ = loader.loadFailure();
}

DeviceSearch SysAPIPropertyBagRetriever::search(const std::string& name) const {
  DeviceSearch result;
  cvsysFramework* framework = framework_.get();
  // Without the library the default result stands: status CVSYS_E_NOT_FOUND, no bag and zero
  // qualifying.
  if (!framework) return result;

  SysAPIHandle<cvsysPropertyBag> filterBag;
  if (cvsysStatus st = framework->vtbl->createFilter(framework, filterBag.out()); st != CVSYS_OK) {
    result.status = st;
    return result;
  }
  SystemAPIHelper filter(std::move(filterBag));
  // Both name properties carry the same text, so in any-match mode a bag matching either of its
  // names is returned.
  for (uint32_t id : {kPropertyUserName, kPropertyName}) {
    if (cvsysStatus st = filter.setString(id, name); st != CVSYS_OK) {
      result.status = st;
      return result;
    }
  }
  SysAPIHandle<cvsysPropertyBagCollection> results;
  if (cvsysStatus st = framework->vtbl->search(framework, path_.c_str(), filter.bag(),
                                               kSearchModeAny, results.out());
      st != CVSYS_OK) {
    result.status = st;
    return result;
  }
  cvsysPropertyBagCollection* list = results.get();
  const uint32_t count = list ? list->vtbl->count(list) : 0;
  uint32_t candidateFlags = 0;
  // Stops once kMaxQualifyingResults have qualified; non-device results do not count toward that
  // limit. Example: three qualifying bags with flags 0, 4, 4 keep the second. The first qualifying
  // bag is always taken, and only a strictly larger value replaces the candidate.
  for (uint32_t i = 0; i < count && result.qualifying < kMaxQualifyingResults; ++i) {
    SysAPIHandle<cvsysPropertyBag> item;
    if (list->vtbl->item(list, i, item.out()) != CVSYS_OK) continue;
    auto bag = std::make_unique<SystemAPIHelper>(std::move(item));
    uint32_t isDevice = 0;
    if (bag->getUInt32(kPropertyIsDevice, isDevice) != CVSYS_OK || isDevice != 1) continue;
    ++result.qualifying;
    uint32_t flags = 0;
    // A bag without a readable record flag competes as 0.
    if (bag->getUInt32(kPropertyRecordFlags, flags) != CVSYS_OK) flags = 0;
    if (!result.bag || flags > candidateFlags) {
      result.bag = std::move(bag);
      candidateFlags = flags;
    }
  }
  result.status = result.bag ? CVSYS_OK : CVSYS_E_NOT_FOUND;
  return result;
}

bool SysAPIPropertyBagRetriever::findBag(const std::string& name,
                                         std::unique_ptr<SystemAPIHelperInterface>& bag) {
  DeviceSearch found = search(name);
  if (found.status == CVSYS_E_NOT_FOUND) return false;
  if (found.status != CVSYS_OK) throw Exception(found.status);
  // Any second qualifying device bag makes the name ambiguous, even when the first would have been
  // preferred by its flags.
  if (found.qualifying > 1) {
    Status status(status::kAmbiguousResourceName);
    description::prepare(status);
    description::addUsage(status, "kUsageTypeRequestedDeviceName", name);
    throw Exception(status);
  }
  bag = std::move(found.bag);
  return true;
}

std::unique_ptr<SystemAPIHelperInterface> SysAPIPropertyBagRetriever::getBag(
    const std::string& name) {
  std::unique_ptr<SystemAPIHelperInterface> bag;
  if (!findBag(name, bag)) {
    Status status(status::kUnknownResourceName);
    description::prepare(status);
    description::addUsage(status, "kUsageTypeInvalidIdentifier", name);
    throw Exception(status);
  }
  return bag;
}

}  // namespace hsdig
