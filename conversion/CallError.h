// What the server reported for one call of the client: the RetStatus of a
// failed or warning reply. Call-local; code 0 means none.
#pragma once

#include <cstdint>
#include <string>

#include "errors/StatusCodes.h"

namespace hsdig {

struct CallError {
  int32_t code = 0;
  std::string text;
};

// The secondary error every client export stores with a failure, so that
// hsdigRemote_GetError knows the elaboration is the server's own text.
// Call frame, session open and close, and hsdigRemote_GetError:
inline constexpr int32_t kSecondaryErrorCallFrame = status::kRemoteCallFailed;
// The fetch and read family, coefficient queries, revision query, self test:
inline constexpr int32_t kSecondaryErrorFetch = status::kRemoteFetchFailed;

}  // namespace hsdig
