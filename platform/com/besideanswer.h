#pragma once

#include "com_global.h"

#include <functional>

namespace com {

// Work of a task object's call that need not hold up the call's answer. For an object
// served by ObjectServer the work runs on the object's thread once the call has returned,
// while the answer's bytes are already being sent; the answer ends only when the work has
// ended, and when the work throws the connection is closed short of the answer's end, so
// the caller sees the call fail. The object's next call and its destruction wait for the
// work. Outside a served call (an object called directly) the work runs at once and what
// it throws is thrown.
class COM_EXPORT BesideAnswer
{
public:
    static void run(std::function<void()> work);
};

} // namespace com
