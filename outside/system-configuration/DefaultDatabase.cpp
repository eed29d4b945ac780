#include "Database.h"

namespace cvsys {

// The simulated digitizers: one device of each model the simulated driver
// knows, each a device of its own (0x1024000 = 1) with its own identifier,
// each served out of process (the three debug-session settings on).
const char* const kDefaultDatabase = R"json({
  "devices": [
    {"name": "Dev1", "properties": {
      "0x1024000": 1, "0x12000000": 0, "0x1022000": {"identifier": "4853442d-0001-0000-0000-000000000001"},
      "0x103E000": 4096, "0x1007000": 1, "0x1009000": 1, "0x20000001": "HSD-4", "0x10001000": true, "0x10002000": 1, "0x10003000": true}},
    {"name": "Dev2", "properties": {
      "0x1024000": 1, "0x12000000": 0, "0x1022000": {"identifier": "4853442d-0002-0000-0000-000000000002"},
      "0x103E000": 4097, "0x1007000": 2, "0x1009000": 1, "0x20000001": "HSD-2", "0x10001000": true, "0x10002000": 1, "0x10003000": true}},
    {"name": "Dev3", "properties": {
      "0x1024000": 1, "0x12000000": 0, "0x1022000": {"identifier": "4853442d-0004-0000-0000-000000000003"},
      "0x103E000": 4098, "0x1007000": 3, "0x1009000": 1, "0x20000001": "HSD-1", "0x10001000": true, "0x10002000": 1, "0x10003000": true}},
    {"name": "Dev4", "properties": {
      "0x1024000": 1, "0x12000000": 0, "0x1022000": {"identifier": "4853442d-0008-0000-0000-000000000004"},
      "0x103E000": 4099, "0x1007000": 4, "0x1009000": 1, "0x20000001": "HSD-8", "0x10001000": true, "0x10002000": 1, "0x10003000": true}}
  ]
}
)json";

}  // namespace cvsys
