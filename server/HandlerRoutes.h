// The driver functions of the method routes (contract/MethodRoutes.h): per
// route, the function's address and the names of its parameters, by which
// the generated handlers join them to the method's fields.
#pragma once

#include <string_view>

#include "contract/MethodRoutes.h"
#include "hsdig.h"

namespace hsdig::server {

// The driver function of route `RouteIndex`: its address and its
// parameter names, "(vi, channelList, ...)".
template <int RouteIndex>
struct DriverCall;
#define HSDIG_DRIVER_CALL(Name, params, args)                   \
  template <>                                                   \
  struct DriverCall<routeOfDriver(#Name)> {              \
    static constexpr auto function = &hsdig_##Name;             \
    static constexpr std::string_view parameterNames = #args;   \
  };
HSDIG_DRIVER_CALL_FUNCTIONS(HSDIG_DRIVER_CALL)
#undef HSDIG_DRIVER_CALL

}  // namespace hsdig::server
