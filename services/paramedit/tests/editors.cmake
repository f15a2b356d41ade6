# Tests of the array and table editor windows.
