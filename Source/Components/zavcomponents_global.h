#pragma once

#include <QtCore/qglobal.h>

#if defined(ZAVCOMPONENTS_LIBRARY)
#  define ZAVCOMPONENTS_EXPORT Q_DECL_EXPORT
#else
#  define ZAVCOMPONENTS_EXPORT Q_DECL_IMPORT
#endif
