#pragma once
// Failures carry the Portuguese message the user sees.
#include <stdexcept>
#include <string>

namespace corvane {

class ECorvane : public std::runtime_error {
public:
    explicit ECorvane(const std::string& aMensagem) : std::runtime_error(aMensagem) {}
};

} // namespace corvane
