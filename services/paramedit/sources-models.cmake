# Data models of the array and table editors (rows, cells, both modes).
list(APPEND KIV_PARAMEDIT_SOURCES
  arrayrows.h arrayrows.cpp
)
