#include "uAccessList.h"

#include "uComExceptions.h"

void TAccessList::Add(TAccessFunc func)
{
    if (m_count == Capacity())
        m_items.resize(m_items.size() + GrowBy);
    m_items[std::size_t(m_count++)] = std::move(func);
}

const TAccessFunc &TAccessList::Items(int i) const
{
    Assert(i >= 0 && i < m_count,
           QStringLiteral("uComFunctions;TAccessList.GetItems: Incorrect index: i = %1").arg(i));
    return m_items[std::size_t(i)];
}
