#include "uSDF.h"

#include "commatext.h"

#include <algorithm>

TSDF::TSDF(const QString &s)
{
    Add(s);
}

void TSDF::Add(const QString &s)
{
    if (s.isEmpty())
        return;
    // The class library's sorted string list compares without case.
    const auto less = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), s, less);
    if (at != m_items.end() && at->compare(s, Qt::CaseInsensitive) == 0)
        return;
    m_items.insert(at, s);
}

QString TSDF::GetSDFStr() const
{
    return rtl::listToCommaText(m_items);
}
