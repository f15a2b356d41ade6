#pragma once

// The host's callback object: one object, handed to every module, forwarding each
// command to its target (the service manager).

#include "ServiceIntUnit.h"

#include <functional>

class TCallback : public TICallback
{
public:
    using Target = std::function<int(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd)>;

    void SetTarget(Target target) { m_target = std::move(target); }
    bool HasTarget() const { return bool(m_target); }

    // Throws when no target is set.
    int ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd) override;
    int Reserved() override { return 0; }

private:
    Target m_target;
};
