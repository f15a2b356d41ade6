# What the template and configuration body editors share, and the inspector's paint
# styles that they and the build viewer offer.
#   paramvalue.h      stored and shown forms of a value, the binary check, the key
#                     filter, maximum lengths, the rules panel text
#   paramsource.h     queries on the parameter model: rows, definition rules, item
#                     names, sections
#   bodytree.h        the application, module and section tree, with the editor's
#                     tests deciding which modules and sections show
#   bodyrows.h        the rows of each level and what is kept per parameter row
#   bodynavigator.h   moving through the levels from the inspector, and its keys
#   bodylayout.h      splitters that keep their panels, the header over the values
#   bodypanels.h      the tree, header, inspector, description and rules panels
#   inspectorlook.h   the five paint styles
#   inspectorstylebox.h  the tool-bar list that chooses one
list(APPEND KIV_PARAMEDIT_SOURCES
  paramvalue.h paramvalue.cpp
  paramsource.h paramsource.cpp
  bodytree.h bodytree.cpp
  bodyrows.h bodyrows.cpp
  bodynavigator.h bodynavigator.cpp
  bodylayout.h bodylayout.cpp
  bodypanels.h bodypanels.cpp
  inspectorlook.h inspectorlook.cpp
  inspectorstylebox.h inspectorstylebox.cpp
)
