# Puts the default settings file into the program folder unless one is there: the
# user's own settings are never overwritten.
if(NOT EXISTS "${DEST}")
  configure_file("${SOURCE}" "${DEST}" COPYONLY)
endif()
