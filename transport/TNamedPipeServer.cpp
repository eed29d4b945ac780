/*
 * Accepts clients on one listening socket and keeps an eventfd in step with whether accept would
 * return at once, so the epoll wait handle polls readable for a cached client or an interruption
 * as well as for a pending one. acceptImpl hands out the cached client first, otherwise loops over
 * non-blocking accept4 and poll; after each handout initiateNextConnection takes in the next
 * pending client under mutex_. A spare descriptor on /dev/null lets refusePendingClient accept and
 * drop a client when descriptors run out.
 */
#include "transport/TNamedPipeServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thrift/concurrency/Exception.h>
#include <thrift/transport/TTransportException.h>

#include <cerrno>
#include <string>

#include "platform/Diagnostic.h"
#include "platform/Identity.h"
#include "platform/Retry.h"
#include "platform/Syscalls.h"
#include "transport/TPipe.h"
#include "transport/WaitSet.h"

namespace hsdig::transport {

namespace {

using apache::thrift::transport::TTransportException;

// Accepted sockets come out non-blocking and close-on-exec; the peer address is not asked for.
int acceptOne(int listener) {
  return platform::sys::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

// Failures that leave the pending client in the backlog and concern only
// this process's resources.
bool isResourceShortage(int error) {
  // These end a take-in without a throw; the client stays in the backlog.
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// The descriptor only holds one slot free for refusePendingClient; nothing is read from it.
int openSpare() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

TNamedPipeServer::TNamedPipeServer(const PipePath& path, int backlog,
                                   const TPurePermissionManager& manager)
    : manager_(manager), listener_(path, manager, backlog) {
  if (const int error = listenEvent_.create(); error != 0) eventCreationFailed(error);
  waitSet_.reset(platform::sys::epoll_create1(EPOLL_CLOEXEC));
  if (!waitSet_) eventCreationFailed(errno);
  // Both descriptors sit in the epoll set, so the native wait handle polls readable when either
  // is.
  addToWaitSet(waitSet_.get(), listener_.fd());
  addToWaitSet(waitSet_.get(), listenEvent_.fd());
  // Without a spare a shortage still leaves the server serving; only the
  // refusal of the client that meets it waits until descriptors are free.
  spare_.reset(openSpare());
  // initiateNextConnection expects mutex_ held.
  std::lock_guard lock(mutex_);
  initiateNextConnection();
}

TNamedPipeServer::~TNamedPipeServer() = default;

void TNamedPipeServer::interrupt() {
  std::lock_guard lock(mutex_);
  // Dropping the cached client closes its connection; cancelled_ then keeps the event set, so
  // every waiter wakes.
  cachedClient_.reset();
  stopping_ = true;
  cancelled_ = true;
  updateListenEvent();
}

void TNamedPipeServer::close() {
  {
    std::lock_guard lock(mutex_);
    cachedClient_.reset();
    stopping_ = true;
    cancelled_ = true;
    closed_ = true;
    updateListenEvent();
  }
  // Outside the lock: the file removal touches no member that mutex_ guards.
  listener_.removeFile();
}

void TNamedPipeServer::updateListenEvent() {
  // E.g. a cached client, not cancelled: set; once it is handed out and none is pending: reset.
  if (cachedClient_ || cancelled_)
    listenEvent_.set();
  else
    listenEvent_.reset();
}

bool TNamedPipeServer::admits(int client) const {
  platform::PeerCredentials peer;
  // A peer whose credentials cannot be read is refused like one the manager rejects.
  if (const int error = platform::peerCredentials(client, peer); error != 0) {
    platform::reportErrno("TPipeServer refused a client whose credentials are unknown, ", error);
    return false;
  }
  if (manager_.admitsPeer(peer)) return true;
  platform::reportLine(
      ("TPipeServer refused a client of user " + std::to_string(peer.uid)).c_str());
  return false;
}

void TNamedPipeServer::initiateNextConnection() {
  for (;;) {
    // A refused peer is closed as `client` goes out of scope on continue, and the next pending one
    // is tried.
    platform::UniqueFd client(platform::retryOnEintr([&] { return acceptOne(listener_.fd()); }));
    if (client) {
      if (!admits(client.get())) continue;
      cachedClient_ = std::move(client);
      break;
    }
    const int error = errno;
    if (error == ECONNABORTED) continue;
    // Nothing is cached here; a client held back by a shortage stays pending for acceptImpl's own
    // accept to meet.
    if (error == EAGAIN || error == EWOULDBLOCK || isResourceShortage(error)) break;
    platform::reportErrno("TPipeServer ConnectNamedPipe failed, GLE=", error);
    throw TTransportException(TTransportException::NOT_OPEN,
                              " TPipeServer ConnectNamedPipe failed");
  }
  updateListenEvent();
}

void TNamedPipeServer::refusePendingClient(int error) {
  platform::reportErrno("TPipeServer refused a client for lack of resources, ", error);
  // With no spare to give up nothing can be accepted: only the spare is taken again and the client
  // stays pending.
  if (!spare_) {
    spare_.reset(openSpare());
    return;
  }
  // Closing the spare frees one slot so accept4 can take the pending client, which is closed at
  // once; if that accept fails too, nothing else changes.
  spare_.reset();
  platform::UniqueFd refused(acceptOne(listener_.fd()));
  refused.reset();
  spare_.reset(openSpare());
}

std::shared_ptr<TPipe> TNamedPipeServer::wrap(platform::UniqueFd client) {
  try {
    return std::make_shared<TPipe>(std::move(client));
  } catch (const std::bad_alloc&) {
    // Returning null drops the accepted connection; acceptImpl's caller sees the same null as for
    // a descriptor shortage.
    platform::reportErrno("TPipeServer refused a client for lack of resources, ", ENOMEM);
    return nullptr;
  }
}

void TNamedPipeServer::acceptFailed(int error) {
  std::lock_guard lock(mutex_);
  platform::reportErrno("TPipeServer ConnectNamedPipe GLE=", error);
  throw TTransportException(TTransportException::NOT_OPEN, "TPipeServer: client connection failed");
}

std::shared_ptr<TPipe> TNamedPipeServer::acceptImpl() {
  {
    std::lock_guard lock(mutex_);
    if (cachedClient_) {
      platform::UniqueFd client = std::move(cachedClient_);
      // After interrupt or close nothing more is taken in ahead; the event is updated because the
      // cache is now empty.
      if (!stopping_) initiateNextConnection();
      updateListenEvent();
      return wrap(std::move(client));
    }
    // Checked only when no client is cached.
    if (closed_)
      throw TTransportException(TTransportException::NOT_OPEN,
                                "TNamedPipeServer: someone called accept on a closed pipe server");
  }
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // Checked on every round: interrupt sets the event, poll wakes, and this round throws
      // ECANCELED.
      if (cancelled_) {
        platform::reportErrno("TPipeServer ConnectNamedPipe GLE=", ECANCELED);
        throw TTransportException(TTransportException::NOT_OPEN,
                                  "TPipeServer: client connection failed");
      }
    }
    platform::UniqueFd client(platform::retryOnEintr([&] { return acceptOne(listener_.fd()); }));
    if (client) {
      if (!admits(client.get())) continue;
      std::lock_guard lock(mutex_);
      // Takes in the next pending client so the wait handle stays readable while clients queue.
      if (!stopping_) initiateNextConnection();
      return wrap(std::move(client));
    }
    const int error = errno;
    if (error == ECONNABORTED) continue;
    // Null tells the caller to pause before accepting again.
    if (isResourceShortage(error)) {
      refusePendingClient(error);
      return nullptr;
    }
    // acceptFailed throws, so only EAGAIN and EWOULDBLOCK reach the wait below.
    if (error != EAGAIN && error != EWOULDBLOCK) acceptFailed(error);
    // Nobody is pending: wait for a client or for an interruption.
    pollfd waits[2] = {{listener_.fd(), POLLIN, 0}, {listenEvent_.fd(), POLLIN, 0}};
    if (platform::pollRetryingOnEintr(waits, 2, -1) < 0) acceptFailed(errno);
  }
}

}  // namespace hsdig::transport
