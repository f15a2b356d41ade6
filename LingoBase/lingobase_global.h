#pragma once

#include <QtCore/QtGlobal>

#if defined(LINGOBASE_LIBRARY)
#define LINGOBASE_EXPORT Q_DECL_EXPORT
#else
#define LINGOBASE_EXPORT Q_DECL_IMPORT
#endif
