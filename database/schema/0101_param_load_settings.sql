-- Which parameters of a configuration are sent to its terminals, and the session's
-- working copy the configuration body editor changes until it saves. The section of a
-- row is the section its parameter is shown in, so that one section's flags are read
-- at once.

CREATE TABLE PARAM_LOAD_SETTINGS (
  TERMINAL_CONFIG_ID INTEGER NOT NULL REFERENCES TERMINALCONFIG (TERMINALCONFIGID),
  PARAMETER_ID       INTEGER NOT NULL REFERENCES PARAM (PARAMID),
  NEED_TO_LOAD       INTEGER DEFAULT 1 NOT NULL,
  MODULE_ID          INTEGER NOT NULL,
  PRIMARY KEY (TERMINAL_CONFIG_ID, PARAMETER_ID)
);

INSERT INTO &schema.KIV_SESSION_TABLES (NAME, COLUMNS) VALUES ('X$PARAM_LOAD_SETTINGS',
  'TERMINAL_CONFIG_ID INTEGER NOT NULL, PARAMETER_ID INTEGER NOT NULL, NEED_TO_LOAD INTEGER NOT NULL, MODULE_ID INTEGER NOT NULL, SECTION_ID INTEGER');
