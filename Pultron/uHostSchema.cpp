#include "uHostSchema.h"

#include <deque>

const char16_t *HostSchemaText(const QString &Schema)
{
    static std::deque<std::u16string> texts;
    for (const std::u16string &text : texts) {
        if (QString::fromStdU16String(text) == Schema)
            return text.c_str();
    }
    texts.push_back(Schema.toStdU16String());
    return texts.back().c_str();
}
