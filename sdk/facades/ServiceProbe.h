#pragma once
// The optional-service probe of a facade whose service a build may lack: the
// first question asks the lookup once (an exception counts as absent and is
// not logged); the answer holds for the life of the facade object.

#include <exception>

namespace Marlo {

class ServiceProbe {
public:
    // 0 not asked yet, 1 present, -1 absent.
    int State() const noexcept { return m_State; }

    template <class Lookup>
    bool Has(Lookup&& lookup) {
        if (m_State == 0) {
            m_State = -1;
            try {
                if (lookup()) m_State = 1;
            } catch (...) {
                // Absent; the probe never reports.
            }
        }
        return m_State == 1;
    }

private:
    int m_State = 0;
};

} // namespace Marlo
