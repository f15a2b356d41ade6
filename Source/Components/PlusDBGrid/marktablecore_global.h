#pragma once

#include <QtCore/qglobal.h>

#if defined(MARKTABLECORE_LIBRARY)
#  define MARKTABLECORE_EXPORT Q_DECL_EXPORT
#else
#  define MARKTABLECORE_EXPORT Q_DECL_IMPORT
#endif
