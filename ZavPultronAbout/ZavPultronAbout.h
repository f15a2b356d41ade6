#pragma once

#include <QtCore/QtGlobal>

// The about box library's exports. Both show the modal about box and return when it
// is closed. LangId is the language of the texts; Flag True shows the box's own
// language texts in its error messages as well, else the Russian source texts.
#if defined(ZAVPULTRONABOUT_LIBRARY)
#define ZAVPULTRONABOUT_EXPORT Q_DECL_EXPORT
#else
#define ZAVPULTRONABOUT_EXPORT Q_DECL_IMPORT
#endif

extern "C" {
ZAVPULTRONABOUT_EXPORT void ShowAboutBox();
ZAVPULTRONABOUT_EXPORT void ShowAboutBoxLangSupport(int LangId, bool Flag);
}
