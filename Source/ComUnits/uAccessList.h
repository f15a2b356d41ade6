#pragma once

#include <QtCore/QtGlobal>

#include <functional>
#include <vector>

// One access setter of a service form: switches a part of the form on or off.
using TAccessFunc = std::function<void(bool pEnabled)>;

// The access setters of a service form, applied in order from the access-mode string.
class TAccessList
{
public:
    TAccessList() = default;

    void Add(TAccessFunc func);
    // Setter i; an index outside 0..Count-1 fails an assertion naming it.
    const TAccessFunc &Items(int i) const;
    int Count() const { return m_count; }
    // Room grows in steps of 10 entries.
    int Capacity() const { return int(m_items.size()); }

private:
    static constexpr int GrowBy = 10;
    std::vector<TAccessFunc> m_items;
    int m_count = 0;
};
