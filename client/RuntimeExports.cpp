// The host environment's exports that need no waveform layout: the runtime
// binding's entry points (which also take the process's error-text language
// from the environment's runtime) and the forwarding measurement exports.
#include <cstdint>

#include "client/RuntimeBinding.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/LanguageAccessor.h"

namespace {

// The environment's language becomes the process's default for error texts
// once the environment hands over its runtime.
void takeHostLanguage() noexcept {
  try {
    if (const auto name = hsdig::client::runtime::hostLanguage()) {
      hsdig::languageAccessor().setDefaultLanguage(hsdig::languageFromHostName(*name));
    }
  } catch (...) {
  }
}

}  // namespace

extern "C" {

// An extension point: does nothing; exported under both names.
HSDIGREMOTE_API void SetQLRTModuleHook(void) {}
HSDIGREMOTE_API void SetQLRTTLSIndexHook(void) __attribute__((alias("SetQLRTModuleHook")));

HSDIGREMOTE_API void SetQLRTModule(void* module) {
  hsdig::client::runtime::setModule(module);
  takeHostLanguage();
  SetQLRTModuleHook();
}

HSDIGREMOTE_API void SetQLRTTLSIndex(uint32_t index) {
  hsdig::client::runtime::setTlsIndex(index);
  takeHostLanguage();
  SetQLRTModuleHook();
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLFetchMeasurementStats(ViSession vi,
                                                             ViConstString channelList,
                                                             ViReal64 timeout,
                                                             ViInt32 scalarMeasFunction,
                                                             ViReal64* result, ViReal64* mean,
                                                             ViReal64* stdev, ViReal64* min,
                                                             ViReal64* max, ViInt32* numInStats) {
  return hsdigRemote_FetchMeasurementStats(vi, channelList, timeout, scalarMeasFunction, result,
                                           mean, stdev, min, max, numInStats);
}
// One entry point under both names.
HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleFetchMeasurementStats(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 scalarMeasFunction,
    ViReal64* result, ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max,
    ViInt32* numInStats) __attribute__((alias("hsdigRemote_QLFetchMeasurementStats")));

HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleFetchMeasurement(ViSession vi,
                                                              ViConstString channelList,
                                                              ViReal64 timeout,
                                                              ViInt32 scalarMeasFunction,
                                                              ViReal64* result) {
  return hsdigRemote_FetchMeasurement(vi, channelList, timeout, scalarMeasFunction, result);
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleReadMeasurement(ViSession vi,
                                                             ViConstString channelList,
                                                             ViReal64 timeout,
                                                             ViInt32 scalarMeasFunction,
                                                             ViReal64* result) {
  return hsdigRemote_ReadMeasurement(vi, channelList, timeout, scalarMeasFunction, result);
}

}  // extern "C"
