# Data models of the array and table editors (rows, cells, both modes).
list(APPEND KIV_PARAMEDIT_SOURCES
  editcells.h editcells.cpp
  arrayrows.h arrayrows.cpp
  tablecells.h tablecells.cpp
)
