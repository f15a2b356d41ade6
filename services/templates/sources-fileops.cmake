# The file operations of a template: their list and the add dialog.
list(APPEND KIV_TEMPLATE_FILEOP_SOURCES
  uFileOperation.h uFileOperation.cpp
  uAddFileOperation.h uAddFileOperation.cpp
)
