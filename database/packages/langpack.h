#pragma once

#include "package.h"

namespace kivdb {

// LANG_PACK: each user's application and report languages and the translations of the
// system's source texts (Russian, and English for Latin captions) into the other
// languages, with named resources such as "R_SINCE".
class LangPack : public db::Package
{
public:
    LangPack();
};

} // namespace kivdb
