// FrameworkInitThread: the body of the thread that instantiates the system
// configuration's framework for a SysAPIFrameworkLoader and stores the
// outcome (status, time of the attempt, framework) in it.
#pragma once

namespace hsdig {

class SysAPIFrameworkLoader;

class FrameworkInitThread {
 public:
  explicit FrameworkInitThread(SysAPIFrameworkLoader& loader) noexcept : loader_(loader) {}
  void operator()() noexcept;

 private:
  SysAPIFrameworkLoader& loader_;
};

}  // namespace hsdig
