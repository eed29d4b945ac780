// The frame every one-call export runs: find the session's Client, build
// the method's request from the caller's arguments, call, copy the reply's
// outputs into the caller's memory, and turn the reply's status or any
// failure into the export's ViStatus, leaving the error text in the
// session's error information. No exception leaves it.
//
// The frame is one template over the generated method traits: a caller's
// argument and a field of the request, the reply or the nulls record join
// by name (the contract names its fields after the driver's parameters), and
// a field without its parameter is a compile-time error.
//
// Outputs never write past what the caller's own arguments allow: arrays
// and sized strings are clamped to the caller's size argument, a string of
// the 256-byte rule to 256 bytes.
#pragma once

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "contract/MethodLookup.h"
#include "contract/MethodRoutes.h"
#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "hsdigEP_methods.h"
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"

namespace hsdig::client {

// The secondary code a failure of the route's family is stored with.
constexpr int32_t secondaryCodeOf(FailureFamily failure) {
  return failure == FailureFamily::Fetch ? kSecondaryErrorFetch : kSecondaryErrorCallFrame;
}

namespace frame {

// The session argument of a request: the server's id of this client.
constexpr bool isSessionField(std::string_view name) {
  return name == "vi" || name == "clientID";
}

// The caller's size argument; a missing or negative one allows nothing.
template <int SizePosition, class Arguments>
std::size_t allowedCount(const Arguments& arguments) {
  if constexpr (SizePosition < 0) {
    return 0;
  } else {
    const auto size = std::get<SizePosition>(arguments);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
  }
}

// One request field from one caller argument.
template <class Field, class Argument>
void assignInput(Field& field, Argument argument, std::size_t count) {
  if constexpr (std::is_same_v<Field, std::string>) {
    field = argument != nullptr ? argument : "";
  } else if constexpr (std::is_same_v<Field, std::vector<double>> ||
                       std::is_same_v<Field, std::vector<int8_t>>) {
    // An input array carries the caller's count of elements.
    if (argument != nullptr) field.assign(argument, argument + count);
  } else {
    static_assert(std::is_arithmetic_v<Argument>, "a scalar field takes a scalar argument");
    field = static_cast<Field>(argument);
  }
}

// One reply field into the caller's memory, when the caller gave it.
template <class Field, class Target>
void copyOutput(const Field& field, Target* target, std::size_t count) {
  if (target == nullptr) return;
  if constexpr (std::is_same_v<Field, std::string>) {
    // The 256-byte rule: the text with its terminator when shorter than 256
    // bytes, else its first 256 bytes.
    constexpr std::size_t kLimit = 256;
    const std::size_t length = std::min(field.size() + 1, kLimit);
    std::memcpy(target, field.c_str(), length);
  } else if constexpr (std::is_same_v<Field, std::vector<double>> ||
                       std::is_same_v<Field, std::vector<int8_t>>) {
    static_assert(sizeof(Target) == sizeof(typename Field::value_type));
    const std::size_t elements = std::min(field.size(), count);
    if (elements > 0) std::memcpy(target, field.data(), elements * sizeof(Target));
  } else {
    static_assert(std::is_arithmetic_v<Field>, "a scalar output");
    *target = static_cast<Target>(field);
  }
}

template <class Method, FixedString Names, int SizePosition, class Arguments, std::size_t... I>
void fillArguments(typename Method::Args& request, const Arguments& arguments,
                   int32_t remoteSession, std::index_sequence<I...>) {
  const std::size_t count = allowedCount<SizePosition>(arguments);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    constexpr auto field = std::get<K>(Method::argumentFields);
    if constexpr (isSessionField(field.name)) {
      request.*(field.member) = remoteSession;
    } else {
      constexpr int position = positionIn(Names.view(), field.name);
      static_assert(position >= 0, "a request field without its caller's argument");
      assignInput(request.*(field.member), std::get<position>(arguments), count);
    }
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  (void)one;
  (void)count;
}

template <class Method, FixedString Names, class Arguments, std::size_t... I>
void fillNulls(typename Method::Args& request, const Arguments& arguments,
               std::index_sequence<I...>) {
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    constexpr auto field = std::get<K>(Method::nullFlagFields);
    constexpr int position = positionIn(Names.view(), field.name);
    static_assert(position >= 0, "a null flag without its caller's argument");
    request.nulls.*(field.member) = std::get<position>(arguments) == nullptr;
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  (void)one;
}

template <class Method, FixedString Names, int SizePosition, class Arguments, std::size_t... I>
void copyOutputs(const typename Method::Success& reply, const Arguments& arguments,
                 std::index_sequence<I...>) {
  const std::size_t count = allowedCount<SizePosition>(arguments);
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    constexpr auto field = std::get<K>(Method::outputFields);
    constexpr int position = positionIn(Names.view(), field.name);
    if constexpr (field.name != "returnSizeOnNullArray") {
      static_assert(position >= 0, "a reply field without its caller's argument");
      copyOutput(reply.*(field.member), std::get<position>(arguments), count);
    }
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  (void)one;
  (void)count;
}

// Whether the reply carries the size a caller asks for with a null buffer
// or size 0, and where the buffer is among the caller's arguments.
template <class Method, FixedString Names>
constexpr int sizedBufferPosition() {
  int buffer = -1;
  bool hasSize = false;
  std::apply(
      [&](const auto&... field) {
        ((field.name == "returnSizeOnNullArray" ? (void)(hasSize = true)
          : positionIn(Names.view(), field.name) >= 0
              ? (void)(buffer = positionIn(Names.view(), field.name))
              : (void)0),
         ...);
      },
      Method::outputFields);
  return hasSize ? buffer : -1;
}

}  // namespace frame

// The export of driver function `DriverName` whose parameters are named
// `Names`, called with the caller's `arguments`.
template <FixedString DriverName, FixedString Names, class... Parameters>
ViStatus runFrameExport(Parameters... parameters) noexcept {
  constexpr int routeIndex = routeOfDriver(DriverName.view());
  static_assert(routeIndex >= 0, "a driver function without a method route");
  constexpr MethodRoute route = kMethodRoutes[routeIndex];
  constexpr int methodIndex = methodIndexOf(route.wireName);
  static_assert(methodIndex > 0, "a frame route without its method");
  using Method = typename MethodAt<methodIndex>::type;
  constexpr int sizePosition =
      route.sizeParameter.empty() ? -1 : positionIn(Names.view(), route.sizeParameter);
  static_assert(route.sizeParameter.empty() || sizePosition >= 0,
                "a size argument the driver function does not have");
  constexpr int bufferPosition = frame::sizedBufferPosition<Method, Names>();

  try {
    const auto arguments = std::make_tuple(parameters...);
    const ViSession vi = std::get<0>(arguments);
    Status status;
    CallError callError;
    Client* client = nullptr;
    int32_t sizeOnNullBuffer = 0;
    try {
      client = dynamic_cast<Client*>(&ClientManager::instance().getClient(vi));
      if (client != nullptr && status.code() >= 0) {
        hsdigEPConcurrentClient* remote = client->concurrentClient();
        if (remote == nullptr) {
          throw apache::thrift::transport::TTransportException(
              apache::thrift::transport::TTransportException::NOT_OPEN);
        }
        typename Method::Args request;
        frame::fillArguments<Method, Names, sizePosition>(
            request, arguments, client->getRemoteSession(),
            std::make_index_sequence<std::tuple_size_v<decltype(Method::argumentFields)>>{});
        if constexpr (Method::hasNulls) {
          frame::fillNulls<Method, Names>(
              request, arguments,
              std::make_index_sequence<std::tuple_size_v<decltype(Method::nullFlagFields)>>{});
        }
        typename Method::Result result;
        Method::invoke(*remote, result, request);
        frame::copyOutputs<Method, Names, sizePosition>(
            result.success, arguments,
            std::make_index_sequence<std::tuple_size_v<decltype(Method::outputFields)>>{});
        if constexpr (bufferPosition >= 0) sizeOnNullBuffer = result.success.returnSizeOnNullArray;
        client->checkStatus(Method::statusOf(result.success));
      }
    } catch (...) {
      remoteErrorConverter().captureCurrentException(status, callError);
    }
    if (client != nullptr) client->takePendingWarning(callError);
    IviWrapper wrapper(vi);
    ViStatus outcome = remoteErrorConverter().finishCall(wrapper, status, callError,
                                                         languageOf(wrapper),
                                                         secondaryCodeOf(route.failure));
    if constexpr (bufferPosition >= 0) {
      // A caller asks for the size it needs with a null buffer or size 0.
      if (outcome == 0) {
        const bool filled =
            std::get<bufferPosition>(arguments) != nullptr && std::get<sizePosition>(arguments) != 0;
        if (!filled) outcome = sizeOnNullBuffer;
      }
    }
    return outcome;
  } catch (...) {
    return boundaryStatus();
  }
}

}  // namespace hsdig::client

// Defines the export hsdigRemote_<Name> of one row of the driver table.
#define HSDIG_ARGUMENT_LIST(...) __VA_ARGS__
#define HSDIG_DEFINE_FRAME_EXPORT(Name, params, args)                    \
  extern "C" HSDIGREMOTE_API ViStatus hsdigRemote_##Name params {        \
    return ::hsdig::client::runFrameExport<#Name, #args>(HSDIG_ARGUMENT_LIST args); \
  }
