# The array and table editor windows and their cell grid.
list(APPEND KIV_PARAMEDIT_SOURCES
)
