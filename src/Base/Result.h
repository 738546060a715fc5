// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

// Why an operation failed: words fit for the log, and the kind of failure for callers that answer each
// differently (a shortcut someone else holds is told apart from a desktop that offers none).
struct Error {
    enum class Kind {
        failed,      // tried, and it did not work
        inUse,       // what was asked for is held by someone else
        unavailable, // nothing here offers it: no service, no display
    };
    QString message;
    Kind kind = Kind::failed;
    bool operator==(const Error&) const = default;
};

// A value or the error that prevented it: the shape of std::expected, which C++20 lacks. Operations that
// can fail return one instead of an optional beside an out-parameter or a status code.
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Only when hasValue().
    const T& value() const& { return std::get<0>(state); }
    T& value() & { return std::get<0>(state); }
    T&& value() && { return std::get<0>(std::move(state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    T valueOr(T fallback) const { return hasValue() ? value() : std::move(fallback); }

    // Only when !hasValue().
    const Error& error() const { return std::get<1>(state); }

  private:
    std::variant<T, Error> state;
};

// Success without a value, or the error.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : failure(std::move(error)) {}

    bool hasValue() const { return !failure.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const Error& error() const { return *failure; }

  private:
    std::optional<Error> failure;
};

// The kind of a failure, none on success: for callers that answer some kinds and pass others on.
template <typename T> std::optional<Error::Kind> failureKind(const Result<T>& result) {
    return result ? std::nullopt : std::optional(result.error().kind);
}
