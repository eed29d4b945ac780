/*
 * Spreads accepted pipe connections over workers, each a SingleTaskThreadPool running one
 * IOMultiTask loop that an IOTaskController fills and counts. serve builds the first worker with
 * the accept task, listens and starts its threads; add builds each connection's protocol stack and
 * read task, then under mutex_ offers it to the workers in order and creates a worker when none
 * takes it. A later worker that empties retires through retireIfEmpty and waits in retired_ until
 * joinRetired finds all its threads finished. stop sets stopped_, the stopping event and every
 * pool; join then joins live and retired pools alike.
 */
#include "server/TConcurrentServer.h"

#include <algorithm>
#include <system_error>

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

#include "contract/TransportConfiguration.h"
#include "platform/Diagnostic.h"
#include "server/ServerAcceptWatch.h"
#include "server/ServerReadWatch.h"
#include "transport/TStreamingFramedTransport.h"

namespace hsdig {

using apache::thrift::transport::TTransportException;

TConcurrentServer::TConcurrentServer(
    std::shared_ptr<transport::TPipeServer> pipeServer,
    std::shared_ptr<TConcurrentProcessorFactory> processorFactory,
    std::shared_ptr<apache::thrift::protocol::TProtocolFactory> protocolFactory,
    int64_t initialThreads, uint32_t maxFrameSize)
    : pipeServer_(std::move(pipeServer)),
      initialThreads_(initialThreads),
      maxFrameSize_(maxFrameSize),
      processorFactory_(std::move(processorFactory)),
      protocolFactory_(std::move(protocolFactory)) {
  // A nonzero result is an errno value; every connection cancels blocked writes through this
  // event, so the server cannot exist without it.
  if (int error = stopping_.create()) {
    throw std::system_error(error, std::generic_category(), "eventfd");
  }
}

TConcurrentServer::~TConcurrentServer() {
  // stop comes first because a pool's join waits until that pool is stopped.
  stop();
  join();
}

// The controller counts itself as a task, so taskCount is 1 for a plain worker and 2 for the
// first, which also gets the accept task; retireIfEmpty takes a count of 1 as empty.
IOWorker TConcurrentServer::addWorker(int64_t taskCount) {
  IOWorker worker;
  worker.pool = std::make_shared<SingleTaskThreadPool>();
  worker.multiTask = std::make_shared<IOWorker::MultiTask>(*worker.pool);
  worker.multiTask->setWaitTimeoutMs(idleWaitMs_);
  worker.controller = std::make_shared<IOWorker::Controller>(*worker.multiTask, taskCount);
  if (!workers_.empty()) {
    // Every worker but the first retires once its last connection has gone.
    const IOWorker::Controller* controller = worker.controller.get();
    worker.controller->setOnEmpty([this, controller] { retireIfEmpty(controller); });
  }
  {
    // The worker is not running yet; the lock only satisfies the contract
    // that the task list changes under it.
    UniqueGuard guard(worker.multiTask->waitLock());
    worker.multiTask->addIOTask(worker.controller, guard);
  }
  IOWorker::MultiTask* multi = worker.multiTask.get();
  // retireIfEmpty removes this timer again before it stops the worker.
  leaderWatch_.add(multi->stallTimerFd(), [multi] { multi->onStall(); });
  // A weak reference keeps the pool's runnable from owning the multi-task; once it is gone, a
  // thread leaves the runnable at once.
  std::weak_ptr<IOWorker::MultiTask> runnable = worker.multiTask;
  worker.pool->setRunnable([runnable] {
    if (auto multi = runnable.lock()) multi->run();
  });
  workers_.push_back(worker);
  return worker;
}

void TConcurrentServer::startThreads(const IOWorker& worker) {
  // addThreads can throw std::system_error; in add that drops the connection through the catch.
  worker.pool->addThreads(static_cast<int>(initialThreads_));
}

void TConcurrentServer::serve() {
  IOWorker first;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      throw TTransportException(TTransportException::NOT_OPEN, "Server closed very early");
    }
    first = addWorker(2);
    auto accept = std::make_shared<ServerAcceptWatch>(*this, *first.multiTask, pipeServer_);
    pipeServer_->listen();
    // refreshHandles puts the accept handle into the wait set before any thread waits on it.
    UniqueGuard guard(first.multiTask->waitLock());
    first.multiTask->addIOTask(accept, guard);
    first.multiTask->refreshHandles();
  }
  if (eventHandler_) eventHandler_->preServe();
  leaderWatch_.start();
  startThreads(first);
}

void TConcurrentServer::add(std::shared_ptr<transport::TPipe> connection) {
  // Reaps retired workers before taking mutex_, which joinRetired also takes.
  joinRetired();
  try {
    // The stall time-out is read now, so setReplyStallTimeoutMs affects only connections accepted
    // later.
    connection->setTimeouts(0, replyStallTimeoutMs_.load());
    connection->setWriteCancelHandle(stopping_.fd());
    auto config = contract::makeTransportConfiguration();
    auto inputBuffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>(config);
    auto input = protocolFactory_->getProtocol(inputBuffer);
    // Large reply fields are sent from the handler's own memory; a reply
    // buffer grown beyond the reclaim threshold is given back once sent.
    auto framed = std::make_shared<transport::TStreamingFramedTransport>(
        connection, config, transport::TStreamingFramedTransport::DirectWrites::kOn,
        kReplyBufferReclaimThreshold);
    auto output = protocolFactory_->getProtocol(framed);
    apache::thrift::TConnectionInfo info{input, output, connection};
    auto processor = processorFactory_->getProcessor(info);
    auto task = std::make_shared<ServerReadWatch>(*this, eventHandler_, input, output, inputBuffer,
                                                  connection, processor, maxFrameSize_);

    // The stack above is built without the mutex; a stop in between drops the connection when
    // these shared pointers go.
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    for (auto& worker : workers_) {
      // setWorker precedes tryAddTask because an accepted task may run at once on that worker's
      // threads.
      task->setWorker(worker.multiTask.get(), worker.controller.get());
      if (worker.controller->tryAddTask(task)) return;
    }
    // Every worker was full; the new one is empty, so its tryAddTask result is not checked.
    IOWorker worker = addWorker(1);
    task->setWorker(worker.multiTask.get(), worker.controller.get());
    worker.controller->tryAddTask(task);
    worker.multiTask->refreshHandles();
    startThreads(worker);
  } catch (...) {
    // Any failure, thread start included, costs only this connection; the accept loop keeps
    // running.
    platform::reportLine("TConcurrentServer::add failed, dropping connection");
  }
}

void TConcurrentServer::retireIfEmpty(const IOWorker::Controller* controller) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    // add() places connections under this mutex, so an empty worker found
    // here stays empty: no connection can be on its way to it.
    auto found = std::find_if(workers_.begin() + 1, workers_.end(),
                              [&](const IOWorker& w) { return w.controller.get() == controller; });
    if (found == workers_.end() || found->controller->taskCount() != 1) return;
    // Unregisters the stall timer before the worker stops, so the watch no longer calls into it.
    leaderWatch_.remove(found->multiTask->stallTimerFd());
    found->pool->stop();
    found->controller->postStop();
    retired_.push_back(std::move(*found));
    workers_.erase(found);
  }
  // The calling worker thread is still inside its runnable, so its own pool is not finished and is
  // skipped here.
  joinRetired();
}

void TConcurrentServer::joinRetired() {
  std::vector<IOWorker> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = retired_.begin(); it != retired_.end();) {
      // Only workers whose threads have all ended: a thread may still finish
      // a long request of a connection that died, and nobody waits for it
      // here (join does, at the end).
      if (!it->pool->finished()) {
        ++it;
        continue;
      }
      ended.push_back(std::move(*it));
      it = retired_.erase(it);
    }
  }
  // Joined outside mutex_ because these threads may still need it on their way out.
  for (auto& worker : ended) worker.pool->join();
}

void TConcurrentServer::stop() {
  std::vector<IOWorker> workers;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // A copy of the shared pointers keeps the workers alive while the pools are stopped without
    // mutex_.
    workers = workers_;
  }
  // Replies waiting for a client to make room give up now; replies that can
  // be written still are.
  stopping_.set();
  leaderWatch_.stop();
  for (auto& worker : workers) {
    worker.pool->stop();
    worker.controller->postStop();
  }
}

void TConcurrentServer::join() {
  std::vector<IOWorker> workers;
  {
    std::lock_guard lock(mutex_);
    workers = workers_;
    // retired_ is emptied so joinRetired cannot join the same pool again.
    for (auto& worker : retired_) workers.push_back(worker);
    retired_.clear();
  }
  for (auto& worker : workers) worker.pool->join();
}

std::size_t TConcurrentServer::workerCount() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

int64_t TConcurrentServer::workerTaskCount(std::size_t worker) const {
  std::lock_guard lock(mutex_);
  // -1 marks an index out of range.
  return worker < workers_.size() ? workers_[worker].controller->taskCount() : -1;
}

std::size_t TConcurrentServer::workerThreadCount(std::size_t worker) const {
  std::lock_guard lock(mutex_);
  return worker < workers_.size() ? workers_[worker].pool->activeCount() : 0;
}

void TConcurrentServer::setIdleWaitMsForTest(int ms) {
  std::lock_guard lock(mutex_);
  // Later workers take idleWaitMs_ in addWorker.
  idleWaitMs_ = ms;
  for (auto& worker : workers_) worker.multiTask->setWaitTimeoutMs(ms);
}

}  // namespace hsdig
