#include "ZavPultronAbout.h"

#include "uComFunctions.h"
#include "uShowAbout.h"

#include <exception>

// No exception may cross the C border: a failure that escapes the box is logged here.
void ShowAboutBox()
{
    ShowAboutBoxLangSupport(0, false);
}

void ShowAboutBoxLangSupport(int LangId, bool Flag)
{
    try {
        ShowAbout(LangId, Flag);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("ShowAboutBoxLangSupport: ") + QString::fromUtf8(e.what()));
    }
}
