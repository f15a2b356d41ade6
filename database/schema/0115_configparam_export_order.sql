-- The parameter document reads a module's parameters in header order; with this index the
-- server walks them in that order instead of sorting every row of the configuration.

CREATE INDEX IX_CONFIGPARAM_EXPORT ON CONFIGPARAM (TERMINALCONFIGID, MODULEID, POOLHEADERINDEX,
  POOLHEADERBITINDEX, PARAMID_CONFIG);
