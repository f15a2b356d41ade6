/*
 * Sizes a text row by its line count: 3 lines give 51 pixels.
 */
#include "uOverloadInspClass.h"

void TConfText::SetLineCount(qint32 Value)
{
    if (Value == m_lineCount)
        return;
    m_lineCount = Value;
    setHeight(Value * LineHeight);
}
