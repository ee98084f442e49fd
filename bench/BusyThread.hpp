#pragma once
// A second thread that keeps a core busy while a benchmark runs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

// A thread that spins on arithmetic while a benchmark runs, when asked for.
// The times are the benchmark thread's CPU time, so it shows what sharing
// the core's neighbour and the memory bus costs, not the spinner's own time.
class BusyThread {
 public:
  explicit BusyThread(bool wanted) {
    if (wanted)
      t_ = std::thread([this] {
        std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed))
          for (int i = 0; i < 1024; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
        benchmark::DoNotOptimize(x);
      });
  }
  BusyThread(const BusyThread&) = delete;
  BusyThread& operator=(const BusyThread&) = delete;
  ~BusyThread() {
    stop_.store(true);
    if (t_.joinable()) t_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread t_;
};
