# The array and table editor windows and their cell grid.
list(APPEND KIV_PARAMEDIT_SOURCES
  celldata.h celldata.cpp
  cellgrid.h cellgrid.cpp
  celleditorform.h celleditorform.cpp
  uArray.h uArray.cpp
  uTable.h uTable.cpp
)
