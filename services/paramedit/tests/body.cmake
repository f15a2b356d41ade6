# Tests of what the body editors share.
