#pragma once

#include <QtCore/qglobal.h>

#if defined(SHEENCONTROLS_LIBRARY)
#  define SHEENCONTROLS_EXPORT Q_DECL_EXPORT
#else
#  define SHEENCONTROLS_EXPORT Q_DECL_IMPORT
#endif
