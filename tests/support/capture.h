#pragma once
#include <functional>
#include <string>

namespace dravik::test {

// Runs fn with file descriptor fd (1 or 2) redirected into a temporary file and
// returns what was written there. Flushes the C streams around the call.
std::string capture_fd(int fd, const std::function<void()>& fn);
inline std::string capture_stdout(const std::function<void()>& fn) { return capture_fd(1, fn); }
inline std::string capture_stderr(const std::function<void()>& fn) { return capture_fd(2, fn); }

// Path of a fixture in tests/data.
std::string data_path(const std::string& name);

// A fresh temporary directory, removed at exit of the test process is not promised.
std::string temp_dir();

}  // namespace dravik::test
