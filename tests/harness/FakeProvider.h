// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerAssertionProviding.h"

#include <QStringList>
#include <map>
#include <vector>

namespace test {

// A power assertion, granted unless told to refuse; it keeps the names it holds, counts its takes and
// records every call.
class FakeProvider : public PowerAssertionProviding {
  public:
    std::map<uint32_t, QString> held;
    std::vector<QString> calls;
    uint32_t next = 1;
    int takes = 0; // lock calls that take or rename an assertion
    bool holding = true;
    bool refuse = false; // create fails

    Result<uint32_t> create(PowerSession::Mode mode, const QString& name) override {
        calls.push_back(QStringLiteral("create %1 %2").arg(PowerSession::rawValue(mode), name));
        if (refuse) return Error{QStringLiteral("refused")};
        ++takes;
        held[next] = name;
        return next++;
    }
    void setName(const QString& name, uint32_t id) override {
        calls.push_back(QStringLiteral("setName %1 %2").arg(id).arg(name));
        ++takes;
        held[id] = name;
    }
    void release(uint32_t id) override {
        calls.push_back(QStringLiteral("release %1").arg(id));
        held.erase(id);
    }
    bool isHolding() const override { return holding; }

    // As when every power service refuses, or one answers again.
    void setHolding(bool value) {
        holding = value;
        emit holdingChanged();
    }
    QStringList names() const {
        QStringList list;
        for (const auto& [id, name] : held)
            list << name;
        return list;
    }
};

} // namespace test
