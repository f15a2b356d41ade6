#include "processmemory.h"

#include <QtCore/QThread>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void shareMemoryArenas()
{
#ifdef __GLIBC__
    // Two per processor: 200 agents at once made 91-98 cycles per second instead of 53-82
    // (optimised build, eight processors), and the 99th percentile of their calls fell from
    // 300-590 ms to 190-330 ms. One per processor did as well; half of that, less.
    mallopt(M_ARENA_MAX, std::max(2, 2 * QThread::idealThreadCount()));
#endif
}
