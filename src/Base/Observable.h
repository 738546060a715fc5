// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <utility>

// The observation mechanism of long-lived state objects: observers hear of a change only when a stored
// value actually differs. observeOnce() is the one-shot tracking the status item redraws with.
class Observable {
  public:
    using Token = int;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    Token observe(std::function<void()> observer) {
        const Token token = nextToken++;
        observers.emplace(token, Entry{std::move(observer), false});
        return token;
    }
    Token observeOnce(std::function<void()> observer) {
        const Token token = nextToken++;
        observers.emplace(token, Entry{std::move(observer), true});
        return token;
    }
    void unobserve(Token token) { observers.erase(token); }

  protected:
    // Stores value into field; notifies only when it differs. Returns whether it changed.
    template <class T, class U> bool assign(T& field, U&& value) {
        if (field == value) return false;
        field = std::forward<U>(value);
        notifyObservers();
        return true;
    }

    void notifyObservers() {
        // Observers may observe or unobserve while being told; work on a snapshot.
        auto snapshot = observers;
        for (auto& [token, entry] : snapshot) {
            if (entry.once) observers.erase(token);
            if (entry.fn) entry.fn();
        }
    }

  private:
    struct Entry {
        std::function<void()> fn;
        bool once;
    };
    std::map<Token, Entry> observers;
    Token nextToken = 1;
};
