#pragma once

// MENUPACK: access configurations, menus, registered services and their rights, and
// the standalone GET_CURRCONFIG that tells a login its configuration. The routines
// never commit; the caller commits after each call. Routines that change anything
// refuse callers who are not administrators (ORA-01031).

#include "package.h"

#include <memory>

namespace kivdb {

class MenuPack : public db::Package
{
public:
    MenuPack();
};

// Package-less routines of the menu: GET_CURRCONFIG.
class MenuRoutines : public db::Package
{
public:
    MenuRoutines();
};

} // namespace kivdb
