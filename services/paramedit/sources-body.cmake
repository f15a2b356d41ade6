# What the template and configuration body editors share.
list(APPEND KIV_PARAMEDIT_SOURCES
)
