// The generated handlers: one template serves every method that is one
// driver call, from the method's generated traits and its route.
//
// The driver's arguments are built parameter by parameter, joined to the
// request and reply fields by name: the session parameter gets the host
// session; an input gets its request field (a null pointer when its null
// flag is set); an output gets the reply field of the same name. Array and
// string outputs are sized from the route's size field (at least one
// element, zero-filled) and travel back whole.
//
// Beyond what the driver would check itself, requests that would make the
// driver read or write past what the reply and the request hold are
// refused before it is called: an input array shorter than its count
// (0xBFFA000F), outputs larger than a frame can carry (0xBFFA9152), and a
// scalar measurement whose channel list yields more than one record
// (0xBFFA402B).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "contract/MethodLookup.h"
#include "conversion/CallError.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "server/HandlerFrame.h"
#include "server/HandlerRoutes.h"

namespace hsdig::server {
namespace generated {

template <class Function>
struct Parameters;
template <class... P>
struct Parameters<ViStatus (*)(P...)> {
  using type = std::tuple<P...>;
};

template <class T>
inline constexpr bool isList = false;
template <class T>
inline constexpr bool isList<std::vector<T>> = true;
template <>
inline constexpr bool isList<std::string> = true;

// The element type of an array or string field; a scalar field's own type.
template <class T>
struct ElementOf {
  using type = T;
};
template <class T>
  requires isList<T>
struct ElementOf<T> {
  using type = typename T::value_type;
};

// Bytes per element of an array or string field; 0 for a scalar.
template <class T>
constexpr std::size_t elementBytes() {
  if constexpr (isList<T>) {
    return sizeof(typename T::value_type);
  } else {
    return 0;
  }
}

// The position of the field called `name` in a tuple of fields; -1 when
// there is none.
template <class Fields>
constexpr int fieldIndex(const Fields& fields, std::string_view name) {
  int index = -1;
  int i = 0;
  std::apply([&](const auto&... field) { ((field.name == name ? index = i : 0, ++i), ...); },
             fields);
  return index;
}

template <class Record, class Field>
using MemberType = std::decay_t<decltype(std::declval<Record&>().*(std::declval<Field>().member))>;

// The bytes of the sized outputs per element of the requested count.
template <class Method>
constexpr std::size_t sizedOutputBytes() {
  return std::apply(
      [](const auto&... field) {
        return (std::size_t{0} + ... +
                elementBytes<MemberType<typename Method::Success, decltype(field)>>());
      },
      Method::outputFields);
}

template <class Reply>
RetStatus& replyStatus(Reply& reply) {
  if constexpr (std::is_same_v<Reply, RetStatus>) {
    return reply;
  } else {
    return reply.status;
  }
}

template <class Method, class Values>
bool nullFlag(const Values& values, std::string_view name) {
  bool flagged = false;
  if constexpr (Method::hasNulls) {
    const auto& nulls = std::get<0>(values);
    std::apply(
        [&](const auto&... field) {
          ((field.name == name ? flagged = nulls.*(field.member) : false), ...);
        },
        Method::nullFlagFields);
  }
  return flagged;
}

// The request's input arrays hold at least `count` elements each, unless
// flagged null (the driver then sees a null pointer).
template <class Method, class Values>
void checkInputArrays(const Values& values, int64_t count) {
  constexpr std::size_t first = Method::hasNulls ? 1 : 0;
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    constexpr auto field = std::get<K>(Method::argumentFields);
    const auto& value = std::get<K + first>(values);
    if constexpr (isList<std::decay_t<decltype(value)>> &&
                  !std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      if (!nullFlag<Method>(values, field.name) && count > static_cast<int64_t>(value.size())) {
        throw Exception(status::kInvalidParameter);
      }
    }
  };
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (one(std::integral_constant<std::size_t, K>{}), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(Method::argumentFields)>>{});
}

// The driver's argument at parameter position P.
template <class Method, class Driver, std::size_t P, class Param, class Reply, class Values>
Param driverArgument(Reply& reply, const Values& values, uint32_t host, std::size_t count) {
  constexpr std::string_view name = nameAt(Driver::parameterNames, static_cast<int>(P));
  if constexpr (P == 0) {
    return static_cast<Param>(host);
  } else {
    constexpr int input = fieldIndex(Method::argumentFields, name);
    constexpr int output = fieldIndex(Method::outputFields, name);
    const bool isNull = nullFlag<Method>(values, name);
    if constexpr (input >= 0) {
      const auto& value = std::get<input + (Method::hasNulls ? 1 : 0)>(values);
      using Value = std::decay_t<decltype(value)>;
      if constexpr (std::is_same_v<Value, std::string>) {
        return isNull ? nullptr : value.c_str();
      } else if constexpr (isList<Value>) {
        static_assert(sizeof(*Param{}) == sizeof(typename Value::value_type));
        return isNull ? nullptr : reinterpret_cast<Param>(value.data());
      } else {
        return static_cast<Param>(value);
      }
    } else {
      static_assert(output >= 0, "a driver parameter without its request or reply field");
      auto& field = reply.*(std::get<output>(Method::outputFields).member);
      using Field = std::decay_t<decltype(field)>;
      static_assert(sizeof(*Param{}) == sizeof(typename ElementOf<Field>::type),
                    "an output whose reply field has another size");
      if constexpr (isList<Field>) {
        field.resize(count > 0 ? count : 1);
        return isNull ? nullptr : reinterpret_cast<Param>(field.data());
      } else {
        return isNull ? nullptr : reinterpret_cast<Param>(&field);
      }
    }
  }
}

template <class Method, class Driver, class Params, class Reply, class Values, std::size_t... P>
Params driverArguments(Reply& reply, const Values& values, uint32_t host, std::size_t count,
                       std::index_sequence<P...>) {
  return Params{driverArgument<Method, Driver, P, std::tuple_element_t<P, Params>>(
      reply, values, host, count)...};
}

// A scalar measurement has room for one record: a channel list that the
// driver says yields more is refused.
void requireOneRecord(uint32_t host, const std::string& channelList, bool channelListIsNull);

}  // namespace generated

// Serves method `Method`: `inputs` are the request's fields in id order,
// the nulls record first where the method has one.
template <class Method, class Reply, class... Inputs>
void serveDriverCall(Reply& reply, const Inputs&... inputs) noexcept {
  using namespace generated;
  constexpr int routeIndex = routeOfWire(Method::wireName);
  static_assert(routeIndex >= 0, "a method without its route");
  constexpr MethodRoute route = kMethodRoutes[routeIndex];
  using Driver = DriverCall<routeIndex>;
  using Params = typename Parameters<std::remove_const_t<decltype(Driver::function)>>::type;
  constexpr std::size_t first = Method::hasNulls ? 1 : 0;
  constexpr int sizeField =
      route.sizeParameter.empty() ? -1 : fieldIndex(Method::argumentFields, route.sizeParameter);
  static_assert(route.sizeParameter.empty() || sizeField >= 0, "a size field the method lacks");
  static_assert(sizedOutputBytes<Method>() == 0 || sizeField >= 0,
                "array or string outputs without a size field");
  constexpr bool sizeOnNullBuffer = fieldIndex(Method::outputFields, "returnSizeOnNullArray") >= 0;

  const auto values = std::forward_as_tuple(inputs...);
  const int32_t clientID = std::get<first>(values);
  const HandlerRules rules{route.access == Access::Controls, status::kInsufficientPrivilege,
                           kSecondaryErrorCallFrame};
  runHandlerFrame(replyStatus(reply), clientID, rules, [&](HandlerCall& call) {
    int64_t count = 0;
    if constexpr (sizeField >= 0) count = std::get<sizeField + first>(values);
    checkInputArrays<Method>(values, count);
    if constexpr (sizedOutputBytes<Method>() > 0) {
      requireOneFrame(sizedOutputBytes<Method>(), nonNegative(count), 0);
    }
    if constexpr (route.outputs == Outputs::OneValue) {
      constexpr int channels = fieldIndex(Method::argumentFields, "channelList");
      static_assert(channels >= 0, "a measurement without a channel list");
      requireOneRecord(call.clientRec.hostID, std::get<channels + first>(values),
                       nullFlag<Method>(values, "channelList"));
    }
    Params arguments = driverArguments<Method, Driver, Params>(
        reply, values, call.clientRec.hostID, count > 0 ? static_cast<std::size_t>(count) : 0,
        std::make_index_sequence<std::tuple_size_v<Params>>{});
    const ViStatus driverCallReturnCode = std::apply(Driver::function, arguments);
    if constexpr (sizeOnNullBuffer) {
      // Size 0 asks for the size needed: the answer is not a failure.
      if (count == 0) {
        reply.returnSizeOnNullArray = driverCallReturnCode;
        return;
      }
    }
    call.setResult(driverCallReturnCode, "(driverCallReturnCode)");
  });
}

}  // namespace hsdig::server
