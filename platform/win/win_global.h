#pragma once

#include <QtCore/qglobal.h>

#if defined(WIN_LIBRARY)
#  define WIN_EXPORT Q_DECL_EXPORT
#else
#  define WIN_EXPORT Q_DECL_IMPORT
#endif
