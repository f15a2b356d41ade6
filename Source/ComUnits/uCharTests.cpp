#include "uCharTests.h"

#include <algorithm>

bool IsRusChar(QChar c)
{
    return c.unicode() >= 128;
}

bool RusCharExists(QStringView s)
{
    return std::any_of(s.begin(), s.end(), IsRusChar);
}

bool IsEngChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool EngCharExists(QStringView s)
{
    return std::any_of(s.begin(), s.end(), IsEngChar);
}
