// Peak memory of a job run in a child process of the benchmark, so that
// nothing the parent holds counts.
#pragma once

#include <filesystem>

#include "bench/benchsection.h"

// What the figure is called on this system.
#ifdef _WIN32
inline constexpr const char* kPeakMemoryName = "peak working set";
#else
inline constexpr const char* kPeakMemoryName = "peak RSS";
#endif

// Runs `pendrel-bench --child MODE FILE REPORT` and returns the child's peak
// memory in KiB (Linux: peak RSS; Windows: peak working set), or -1 when it
// failed. A child mode takes FILE, and REPORT for reportOwnPeakMemory.
long childPeakMemoryKiB(const BenchContext& c, const char* mode,
                        const std::filesystem::path& file);

// The child's side: this process's peak memory in KiB, written to `report`.
void reportOwnPeakMemory(const std::filesystem::path& report);
