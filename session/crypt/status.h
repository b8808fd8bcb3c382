// The outcome of an operation on outside input (frames, key files, answers): success, or
// an error that says what failed and with which value.
#pragma once

#include <string>
#include <utility>

namespace session::crypt {

class [[nodiscard]] Status {
public:
    Status() = default;
    static Status error(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string &message() const { return m_message; }

private:
    explicit Status(std::string message) : m_failed(true), m_message(std::move(message)) {}

    bool m_failed = false;
    std::string m_message;
};

} // namespace session::crypt
