#pragma once

#include "package.h"
#include "sqlfunction.h"

namespace kivdb {

// LANG_PACK: each user's application and report languages and the translations of the
// system's source texts (Russian, and English for Latin captions) into the other
// languages, with named resources such as "R_SINCE".
class LangPack : public db::Package
{
public:
    LangPack();

    // "current_user"(): the session's login in SQL text. The server engine has it built
    // in; on the embedded engine it is the user of the last LANG_PACK call made on the
    // calling thread (every module calls the package when it starts), which is what
    // V_LANGUAGES needs to mark the user's languages.
    static db::SqlFunction currentUserFunction();
};

} // namespace kivdb
