#pragma once

#include <QtCore/qglobal.h>

#if defined(KIVDB_LIBRARY)
#  define KIVDB_EXPORT Q_DECL_EXPORT
#else
#  define KIVDB_EXPORT Q_DECL_IMPORT
#endif
