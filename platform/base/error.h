// How the engine and the game report what went wrong (docs/conventions.md, "Errors"): Error is
// thrown when what was asked cannot be done, Result is returned where failing is an outcome the
// caller handles. Either way the message names what failed.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// The base of every exception type of the engine and the game: a caller that only reports can
// catch this one type. A module derives its own type where callers tell its failures apart (a
// kind, a line number); a broken precondition (a bug in the caller) stays a std::logic_error.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why an operation failed, worded for the caller to report as it is or after a prefix of its own.
struct Failure {
    std::string message;
};

// The value an operation made, or the Failure that stopped it:
//
//     engine::Result<Image> image = LoadPng(path);
//     if (!image) { Log::Error(image.error()); return; }
//     Use(*image);
//
// Return Failure{"..."} to fail, the value (or nothing, for Result<>) to succeed.
template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The message of the failure; empty when the operation succeeded.
    const std::string& error() const { return ok() ? Empty() : std::get<1>(state_).message; }

    // The value; on a failure these throw Error with its message, for a caller to whom the
    // failure is not an outcome but a fault.
    T& value() & { return Checked(); }
    const T& value() const& { return Checked(); }
    T&& value() && { return std::move(Checked()); }
    T& operator*() & { return Checked(); }
    const T& operator*() const& { return Checked(); }
    T&& operator*() && { return std::move(Checked()); }
    T* operator->() { return &Checked(); }
    const T* operator->() const { return &Checked(); }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    T& Checked() {
        if (!ok())
            throw Error(std::get<1>(state_).message);
        return std::get<0>(state_);
    }
    const T& Checked() const {
        if (!ok())
            throw Error(std::get<1>(state_).message);
        return std::get<0>(state_);
    }

    std::variant<T, Failure> state_;
};

// Success with nothing to give, or the Failure.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), failure_(std::move(failure)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_.message; }
    // Throws Error with the message on a failure.
    void value() const {
        if (failed_)
            throw Error(failure_.message);
    }

private:
    bool failed_ = false;
    Failure failure_;
};

}  // namespace engine
