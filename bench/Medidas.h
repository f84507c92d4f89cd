#pragma once
// What the benchmark programs measure a step by: its wall time and the process's peak memory.
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <string>

namespace corvane::bench {

// Peak RSS since the last call, in MB: the kernel's high-water mark, then reset (after the heap
// left by the step before went back to the system, so that it does not count in the next step).
inline double picoMemoria()
{
    double kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmHWM:", 0) == 0)
            kb = std::stod(linha.substr(6));
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return kb / 1024.0;
}

inline double segundosDesde(std::chrono::steady_clock::time_point aInicio)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - aInicio).count();
}

} // namespace corvane::bench
