#include "server/GeneratedHandler.h"

#include "hsdig.h"

namespace hsdig::server::generated {

void requireOneRecord(uint32_t host, const std::string& channelList, bool channelListIsNull) {
  ViInt32 records = 0;
  const ViStatus counted =
      hsdig_ActualNumWfms(host, channelListIsNull ? nullptr : channelList.c_str(), &records);
  // A list the driver cannot count is left to the measurement to refuse.
  if (counted >= 0 && records > 1) throw Exception(status::kMultipleRecordsNotAllowed);
}

}  // namespace hsdig::server::generated
