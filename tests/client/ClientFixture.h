// A server on a real pipe whose handler records every request and answers
// from what the test set, and client sessions registered with it through
// the library's own Client and ClientManager.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "hsdigEP_methods.h"
#include "server/Server.h"
#include "support/EngineSession.h"
#include "support/PrivateSocketFolder.h"
#include "transport/PipeName.h"

namespace hsdig::test {

// One request as the server received it: every field by name, as text.
struct RecordedCall {
  std::string method;
  std::map<std::string, std::string> fields;
};

inline std::string text(const std::string& value) {
  return "\"" + value + "\"";
}
inline std::string text(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}
inline std::string text(bool value) {
  return value ? "true" : "false";
}
template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
std::string text(Integer value) {
  return std::to_string(static_cast<int64_t>(value));
}
// Records of the fetch family, which other tests look into.
template <class Record, std::enable_if_t<std::is_class_v<Record>, int> = 0>
std::string text(const Record&) {
  return "{record}";
}
template <class Element>
std::string text(const std::vector<Element>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? " " : "") + text(values[i]);
  return out + "]";
}

// What the handler answers: the status of every reply, and how many
// elements its array and byte-list outputs carry beyond what was asked.
struct Answer {
  int32_t code = 0;
  std::string text;
  int extraElements = 0;
  std::string stringOutput = "answer";
};

// The value the handler gives output field number `k` of a reply: written
// out here once, so that tests can name what a caller must receive.
inline int32_t answerInt(std::size_t k) {
  return 7000 + static_cast<int32_t>(k) * 11;
}
inline double answerReal(std::size_t k) {
  return 0.5 + static_cast<double>(k);
}

class RecordingHandler : public hsdigEPIf {
 public:
  static constexpr int32_t kClientId = 7;

#define HSDIG_RECORDING_OPERATION(name, params, args) \
  void name params override { handle<methods::name> args; }
  HSDIG_EP_HANDLER_OPERATIONS(HSDIG_RECORDING_OPERATION)
#undef HSDIG_RECORDING_OPERATION

  std::vector<RecordedCall> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void setAnswer(const Answer& answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  std::atomic<int> pings{0};
  std::atomic<int32_t> registrationCode{0};
  std::atomic<int> unregistrations{0};

 private:
  template <class Method, class... Values>
  void handle(Values&&... values) {
    if constexpr (std::is_same_v<Method, methods::pingServer>) {
      ++pings;
    } else if constexpr (std::is_same_v<Method, methods::registerClientSession>) {
      auto&& [reply, devGUID, processID] = std::forward_as_tuple(values...);
      reply.clientID = kClientId;
      reply.stolenClientID = 0;
      reply.status.code = registrationCode;
      reply.status.localizedTextDescription = registrationCode ? "registration refused" : "";
      record("registerClientSession", {{"devGUID", text(devGUID)}, {"processID", text(processID)}});
    } else if constexpr (std::is_same_v<Method, methods::unregisterClientSession>) {
      auto&& [reply, clientID] = std::forward_as_tuple(values...);
      reply.code = 0;
      ++unregistrations;
      record("unregisterClientSession", {{"clientID", text(clientID)}});
    } else {
      answerCall<Method>(values...);
    }
  }

  template <class Method, class Reply, class... Values>
  void answerCall(Reply& reply, const Values&... values) {
    std::map<std::string, std::string> fields;
    auto all = std::forward_as_tuple(values...);
    constexpr std::size_t first = Method::hasNulls ? 1 : 0;
    if constexpr (Method::hasNulls) {
      std::apply(
          [&](const auto&... flag) {
            ((fields["nulls." + std::string(flag.name)] =
                  text(std::get<0>(all).*(flag.member))),
             ...);
          },
          Method::nullFlagFields);
    }
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((fields[std::string(std::get<I>(Method::argumentFields).name)] =
            text(std::get<first + I>(all))),
       ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(Method::argumentFields)>>{});
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      answer = answer_;
    }
    fill(reply, fields, answer,
         std::make_index_sequence<std::tuple_size_v<decltype(Method::outputFields)>>{},
         Method{});
    // What the reply carries, as "reply.<field>".
    std::apply(
        [&](const auto&... field) {
          ((fields["reply." + std::string(field.name)] = text(reply.*(field.member))), ...);
        },
        Method::outputFields);
    record(Method::wireName, std::move(fields));
  }

  // The reply's outputs: field k gets answerInt(k) or answerReal(k); lists
  // get as many elements as the request's size field asked for, plus
  // answer.extraElements; strings get answer.stringOutput.
  template <class Reply, class Method, std::size_t... I>
  void fill(Reply& reply, const std::map<std::string, std::string>& fields, const Answer& answer,
            std::index_sequence<I...>, Method) {
    int asked = 0;
    for (const char* size : {"bufSize", "bufferSize", "numberOfCoefficients", "sizeInBytes"}) {
      auto found = fields.find(size);
      if (found != fields.end()) asked = std::max(0, std::stoi(found->second));
    }
    const std::size_t elements = static_cast<std::size_t>(asked + answer.extraElements);
    auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
      constexpr auto field = std::get<K>(Method::outputFields);
      auto& value = reply.*(field.member);
      using Value = std::decay_t<decltype(value)>;
      if constexpr (std::is_same_v<Value, std::string>) {
        value = answer.stringOutput;
      } else if constexpr (std::is_same_v<Value, std::vector<double>>) {
        value.clear();
        for (std::size_t e = 0; e < elements; ++e) value.push_back(answerReal(K) + e);
      } else if constexpr (std::is_same_v<Value, std::vector<int8_t>>) {
        value.assign(elements, static_cast<int8_t>('a' + K));
      } else if constexpr (std::is_same_v<Value, double>) {
        value = answerReal(K);
      } else if constexpr (std::is_same_v<Value, int16_t>) {
        value = 1;
      } else if constexpr (std::is_arithmetic_v<Value>) {
        value = static_cast<Value>(answerInt(K));
      }
    };
    (one(std::integral_constant<std::size_t, I>{}), ...);
    (void)one;
    if constexpr (std::is_same_v<Reply, RetStatus>) {
      reply.code = answer.code;
      reply.localizedTextDescription = answer.text;
    } else {
      reply.status.code = answer.code;
      reply.status.localizedTextDescription = answer.text;
    }
  }

  void record(std::string method, std::map<std::string, std::string> fields) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(method), std::move(fields)});
  }

  std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  Answer answer_;
};

// A private socket folder, and a Server for `resource` over a recording
// handler.
class ServedResource {
 public:
  explicit ServedResource(std::string resource) : resource_(std::move(resource)) {
    start();
  }
  ~ServedResource() {
    stop();
  }
  void start() {
    server_ = std::make_unique<Server>(transport::pipeNameForResource(resource_), handler);
  }
  void stop() {
    if (server_) server_->stop();
    server_.reset();
  }
  const std::string& resource() const { return resource_; }

  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();

 private:
  PrivateSocketFolder folder_;
  std::string resource_;
  std::unique_ptr<Server> server_;
};

// An engine session whose handle is registered with a connected Client, as
// session open leaves it.
class ClientSession {
 public:
  explicit ClientSession(const std::string& resource) {
    client::ClientManager::instance().addClient(engine_.handle(), resource, client_);
  }
  ~ClientSession() {
    client::ClientManager::instance().removeClient(engine_.handle());
    Status status;
    client_.disconnect(status);
  }
  ViSession handle() const { return engine_.handle(); }
  client::Client& client() { return client_; }
  IviWrapper& wrapper() { return engine_.wrapper(); }

 private:
  EngineSession engine_;
  client::Client client_;
};

}  // namespace hsdig::test
