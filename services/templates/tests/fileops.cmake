# Tests of a template's file operations.
