// The error type that leaves an operation and is shown by the application's
// standard error display.
#pragma once
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Registry access failed: a value missing, of the wrong type or unreadable, a
// key or value that could not be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A file could not be opened, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The system's message for a Win32 error code, without the trailing line break.
std::string SystemErrorMessage(unsigned long code);
