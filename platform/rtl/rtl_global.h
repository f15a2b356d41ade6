#pragma once

#include <QtCore/qglobal.h>

#if defined(RTL_LIBRARY)
#  define RTL_EXPORT Q_DECL_EXPORT
#else
#  define RTL_EXPORT Q_DECL_IMPORT
#endif
