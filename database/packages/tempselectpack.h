#pragma once

#include "package.h"

namespace kivdb {

// TEMP_SELECT_PACK: remembers which rows of a list the operator marked, per service
// instance (GUID_SERVICE), query and row.
class TempSelectPack : public db::Package
{
public:
    TempSelectPack();
};

} // namespace kivdb
