#pragma once

#include <string>
#include <vector>

// Small helpers of the server tools' tests.
namespace orvane::test {

// Sets an environment variable for as long as it lives, then restores the old value.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_, old_;
    bool had_;
};

// Writes an executable shell script.
void writescript(const std::string& path, const std::string& body);

// The lines of a text file written with LF line ends; empty when it is missing.
std::vector<std::string> loglines(const std::string& path);

}  // namespace orvane::test
