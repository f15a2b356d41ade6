# Tests of the template body editor.
