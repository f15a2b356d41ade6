#pragma once

#include "data_global.h"

namespace db {

class Session;
class SessionPrivate;

// Routine calls made on a session while a WholeRun lives are kept or undone as one: a
// failing call undoes every call made since the run began (not the work pending before
// it), and the calls take no savepoint each. For long runs whose caller undoes them whole
// anyway when a step fails, such as an import: a savepoint around every call costs round
// trips, and on the server engine it slows large writes down several times.
// After a failed call the run refuses further calls until it ends; statements run outside
// routine calls keep their own rule (a failing one undoes only itself). Runs nest: the
// outermost one counts. The session must outlive the run.
class DATA_EXPORT WholeRun
{
public:
    explicit WholeRun(Session &session);
    ~WholeRun();
    WholeRun(const WholeRun &) = delete;
    WholeRun &operator=(const WholeRun &) = delete;

private:
    SessionPrivate *m_session;
};

} // namespace db
